// Replays the committed corpus of the upload fuzzer through its oracle, so every run of
// the suite checks the corpus, not only the minute of fuzzing. An oracle failure aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
std::size_t uploadFuzzerStoredRuns();
std::size_t uploadFuzzerHeldRuns();

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    if (inputs.empty()) {
        std::fprintf(stderr, "no corpus in %s\n", argv[1]);
        return 1;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const auto& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs, %zu stored a file, %zu held a piece\n", inputs.size(),
                uploadFuzzerStoredRuns(), uploadFuzzerHeldRuns());
    // The corpus holds complete uploads and files left in pieces; if none is stored or none held,
    // one of the oracle's main branches went unchecked.
    return uploadFuzzerStoredRuns() > 0 && uploadFuzzerHeldRuns() > 0 ? 0 : 1;
}
