// The limit of storing many small files durably on this machine, in one process
// without any network: for each file create a temporary name, write the bytes in
// 64 KiB writes, fsync, close, link the final name, remove the temporary name, fsync
// the folder (the receiver's durable work). With --no-folder-sync the last step is left
// out, so the two together tell what the folder's sync costs. With --reserve each file's room
// is reserved first (fallocate, keeping the size), as the receiver does for a file sent the
// page's way, so the difference tells what the reservation costs.
//
//   quindle-bench-limit-files DIR SIZE COUNT [--no-folder-sync] [--reserve]
//
// Prints one JSON line: files, bytes, seconds.

#include "bench/BenchIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace quindle::bench;

namespace {

constexpr std::size_t pieceSize = 65536;

void store(const std::string& directory, int folder, bool reserve, std::size_t i,
           const std::vector<std::uint8_t>& bytes) {
    std::string temporary = directory + "/.limit-" + std::to_string(i);
    std::string final = directory + "/limit-" + std::to_string(i) + ".bin";
    int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) fail("open " + temporary);
    if (reserve && !bytes.empty() &&
        ::fallocate(file, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0)
        fail("fallocate " + temporary);
    for (std::size_t offset = 0; offset < bytes.size();) {
        std::size_t piece = std::min(pieceSize, bytes.size() - offset);
        ssize_t written = ::write(file, bytes.data() + offset, piece);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) fail("write " + temporary);
        offset += static_cast<std::size_t>(written);
    }
    if (::fsync(file) != 0) fail("fsync " + temporary);
    if (::close(file) != 0) fail("close " + temporary);
    if (::link(temporary.c_str(), final.c_str()) != 0) fail("link " + final);
    if (::unlink(temporary.c_str()) != 0) fail("unlink " + temporary);
    if (folder >= 0 && ::fsync(folder) != 0) fail("fsync " + directory);
}

} // namespace

int main(int argc, char** argv) {
    bool folderSync = true;
    bool reserve = false;
    bool known = argc >= 4;
    for (int i = 4; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--no-folder-sync")
            folderSync = false;
        else if (option == "--reserve")
            reserve = true;
        else
            known = false;
    }
    if (!known) {
        std::fprintf(stderr,
                     "usage: quindle-bench-limit-files DIR SIZE COUNT [--no-folder-sync] [--reserve]\n");
        return 2;
    }
    std::string directory = argv[1];
    std::uint64_t size = parseNumber(argv[2]);
    std::size_t count = parseNumber(argv[3]);
    std::vector<std::uint8_t> bytes(size);
    std::mt19937_64 random(size * 7919 + count);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());

    int folder = folderSync ? ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (folderSync && folder < 0) fail("open " + directory);
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < count; ++i)
        store(directory, folder, reserve, i, bytes);
    double seconds = secondsSince(start);
    if (folder >= 0) ::close(folder);
    std::printf("{\"files\": %zu, \"bytes\": %llu, \"seconds\": %.6f, \"failed\": 0}\n", count,
                static_cast<unsigned long long>(size * count), seconds);
    return 0;
}
