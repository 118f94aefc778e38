// The raw limit of one upload on this machine: bytes over one loopback TCP
// connection, read and written to a new file in 64 KiB pieces, synced once. No
// parsing, no event loop. Each connection gets its own thread and file; one byte
// goes back once the file is on disk, so the client times the same durable work.
//
//   quindle-bench-limit-reader DIR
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
#include <thread>

using namespace quindle::bench;

namespace {

constexpr std::size_t pieceSize = 65536;

void serve(int socket, std::string path) {
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) fail("open " + path);
    auto piece = std::make_unique<std::uint8_t[]>(pieceSize);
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
    }
    if (::fsync(file) != 0) fail("fsync " + path);
    ::close(file);
    char done = 1;
    writeAll(socket, &done, 1);
    ::close(socket);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quindle-bench-limit-reader DIR\n");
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
        std::thread(serve, socket, std::move(path)).detach();
    }
}
