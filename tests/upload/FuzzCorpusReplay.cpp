// The upload fuzzer's committed corpus through its oracle.

#include "tests/support/CorpusReplay.h"

#include <cstddef>
#include <cstdio>

std::size_t uploadFuzzerStoredRuns();
std::size_t uploadFuzzerHeldRuns();

int main(int argc, char** argv) {
    const std::size_t inputs = quindle::test::replayCorpus(argc, argv);
    if (inputs == 0) return 1;
    std::printf("replayed %zu inputs, %zu stored a file, %zu held a piece\n", inputs,
                uploadFuzzerStoredRuns(), uploadFuzzerHeldRuns());
    // The corpus holds complete uploads and files left in pieces; if none is stored or none held,
    // one of the oracle's main branches went unchecked.
    return uploadFuzzerStoredRuns() > 0 && uploadFuzzerHeldRuns() > 0 ? 0 : 1;
}
