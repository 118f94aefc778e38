// The raw limit of one upload on this machine: bytes over one loopback TCP
// connection into a new file, synced once. No parsing, no event loop. Each
// connection gets its own thread and file; one byte goes back once the file is on
// disk, so the client times the same durable work. Three ways to store the bytes:
//
//   plain      read and written in 64 KiB pieces
//   writeback  the same, and each finished 8 MiB range is handed to the disk at once
//              (sync_file_range without waiting), as the receiver does
//   splice     socket → pipe → file with splice, no copy through this process, with
//              the same write-back
//
//   quindle-bench-limit-reader DIR [plain|writeback|splice]
//
// Prints the listening port on its first line, then serves until killed.

#include "bench/BenchIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

using namespace quindle::bench;

namespace {

constexpr std::size_t pieceSize = 65536;
constexpr std::uint64_t writeBehindSize = 8 * 1024 * 1024;

enum class Way { plain, writeback, splice };

// Starts storing the 8 MiB range that the last count bytes finished, if they finished one.
void writeBehind(int file, std::uint64_t before, std::uint64_t after) {
    if (after / writeBehindSize > before / writeBehindSize) {
        std::uint64_t end = after / writeBehindSize * writeBehindSize;
        ::sync_file_range(file, static_cast<off_t>(end - writeBehindSize), writeBehindSize,
                          SYNC_FILE_RANGE_WRITE);
    }
}

void readAndWrite(int socket, int file, const std::string& path, bool behind) {
    auto piece = std::make_unique<std::uint8_t[]>(pieceSize);
    std::uint64_t total = 0;
    for (;;) {
        // Waiting for a whole piece makes every write exactly 64 KiB but the last.
        ssize_t got = ::recv(socket, piece.get(), pieceSize, MSG_WAITALL);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail("recv");
        if (got == 0) break;
        std::size_t offset = 0;
        while (offset < static_cast<std::size_t>(got)) {
            ssize_t written = ::write(file, piece.get() + offset, static_cast<std::size_t>(got) - offset);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) fail("write " + path);
            offset += static_cast<std::size_t>(written);
        }
        if (behind) writeBehind(file, total, total + static_cast<std::uint64_t>(got));
        total += static_cast<std::uint64_t>(got);
    }
}

void spliceToFile(int socket, int file, const std::string& path) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) fail("pipe");
    ::fcntl(pipe[1], F_SETPIPE_SZ, 1 << 20);
    std::uint64_t total = 0;
    for (;;) {
        ssize_t got = ::splice(socket, nullptr, pipe[1], nullptr, 1 << 20, SPLICE_F_MOVE);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail("splice from socket");
        if (got == 0) break;
        for (ssize_t left = got; left > 0;) {
            ssize_t moved = ::splice(pipe[0], nullptr, file, nullptr, static_cast<std::size_t>(left), SPLICE_F_MOVE);
            if (moved < 0 && errno == EINTR) continue;
            if (moved <= 0) fail("splice into " + path);
            left -= moved;
        }
        writeBehind(file, total, total + static_cast<std::uint64_t>(got));
        total += static_cast<std::uint64_t>(got);
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
}

void serve(int socket, std::string path, Way way) {
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) fail("open " + path);
    if (way == Way::splice) {
        spliceToFile(socket, file, path);
    } else {
        readAndWrite(socket, file, path, way == Way::writeback);
    }
    if (::fsync(file) != 0) fail("fsync " + path);
    ::close(file);
    char done = 1;
    writeAll(socket, &done, 1);
    ::close(socket);
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view wayName = argc == 3 ? argv[2] : "plain";
    Way way = wayName == "writeback" ? Way::writeback : wayName == "splice" ? Way::splice : Way::plain;
    if ((argc != 2 && argc != 3) || (way == Way::plain && wayName != "plain")) {
        std::fprintf(stderr, "usage: quindle-bench-limit-reader DIR [plain|writeback|splice]\n");
        return 2;
    }
    std::string directory = argv[1];
    std::uint16_t port = 0;
    int listener = listenLoopback(port);
    std::printf("%u\n", port);
    std::fflush(stdout);
    std::atomic<unsigned> next{0};
    for (;;) {
        int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0 && errno == EINTR) continue;
        if (socket < 0) fail("accept");
        std::string path =
            directory + "/raw-" + std::to_string(::getpid()) + "-" + std::to_string(next++) + ".bin";
        std::thread(serve, socket, std::move(path), way).detach();
    }
}
