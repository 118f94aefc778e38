// The bench's download client: GETs over loopback and reads the answers into a
// buffer that is thrown away, so the client costs as little as a client can.
//
//   quindle-bench-download one      URL
//   quindle-bench-download parallel URL SIZE COUNT
//   quindle-bench-download drain
//
// "one" downloads URL whole; "parallel" downloads the COUNT equal ranges of the SIZE
// bytes of URL at once, one connection each; "drain" reads standard input to its end
// (the other end of a pipe). A download must be answered 200 or 206 and bring its whole
// body: as many bytes as its Content-Length, or a chunked body through its last chunk.
// Prints one JSON line: files, bytes (of the bodies), seconds.

#include "bench/BenchIo.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace quindle::bench;

namespace {

constexpr std::size_t bufferSize = 1 << 20;

// Reads fd to its end; keeps only the first bytes (the head) and the last few.
struct Drained {
    std::string head;
    std::string tail;
    std::uint64_t total = 0;
};

Drained drain(int fd) {
    auto buffer = std::make_unique<char[]>(bufferSize);
    Drained got;
    for (;;) {
        ssize_t n = ::read(fd, buffer.get(), bufferSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("read");
        if (n == 0) break;
        if (got.head.size() < 16384) got.head.append(buffer.get(), std::min<std::size_t>(n, 16384));
        got.tail.append(buffer.get() + (n > 16 ? n - 16 : 0), std::min<std::size_t>(n, 16));
        if (got.tail.size() > 16) got.tail.erase(0, got.tail.size() - 16);
        got.total += static_cast<std::uint64_t>(n);
    }
    return got;
}

// The body bytes of one GET; fails unless the whole body came.
std::uint64_t download(const Address& address, const std::string& range) {
    int socket = connectLoopback(address.port);
    std::string request = "GET " + address.path + " HTTP/1.1\r\nHost: " + address.authority + "\r\n" +
                          (range.empty() ? "" : "Range: bytes=" + range + "\r\n") + "Connection: close\r\n\r\n";
    if (!writeAll(socket, request.data(), request.size())) fail("request refused");
    Drained got = drain(socket);
    ::close(socket);
    int status = statusOf(got.head);
    if (status != 200 && status != 206) fail("answered " + std::to_string(status));
    auto end = got.head.find("\r\n\r\n");
    if (end == std::string::npos) fail("no head");
    std::uint64_t body = got.total - (end + 4);
    std::string head = got.head.substr(0, end + 2);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto at = head.find("\r\ncontent-length: "); at != std::string::npos) {
        auto start = at + 18;
        if (parseNumber(head.substr(start, head.find("\r\n", start) - start)) != body) fail("body cut short");
    } else if (head.find("\r\ntransfer-encoding: chunked\r\n") != std::string::npos) {
        if (!got.tail.ends_with("\r\n0\r\n\r\n")) fail("chunked body without its last chunk");
    } else {
        fail("no length and no chunks");
    }
    return body;
}

void report(std::size_t files, std::uint64_t bytes, double seconds) {
    std::printf("{\"files\": %zu, \"bytes\": %llu, \"seconds\": %.6f}\n", files,
                static_cast<unsigned long long>(bytes), seconds);
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    auto start = std::chrono::steady_clock::now();
    if (command == "one" && argc == 3) {
        std::uint64_t bytes = download(parseAddress(argv[2]), "");
        report(1, bytes, secondsSince(start));
    } else if (command == "parallel" && argc == 5) {
        const Address address = parseAddress(argv[2]);
        const std::uint64_t size = parseNumber(argv[3]);
        const std::uint64_t count = parseNumber(argv[4]);
        if (count == 0 || size % count != 0) fail("SIZE must split into COUNT equal ranges");
        std::vector<std::uint64_t> bytes(count);
        std::vector<std::thread> threads;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t part = size / count;
            std::string range = std::to_string(i * part) + "-" + std::to_string((i + 1) * part - 1);
            threads.emplace_back([&, i, range] { bytes[i] = download(address, range); });
        }
        std::uint64_t total = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            threads[i].join();
            total += bytes[i];
        }
        report(count, total, secondsSince(start));
    } else if (command == "drain" && argc == 2) {
        std::uint64_t bytes = drain(0).total;
        report(1, bytes, secondsSince(start));
    } else {
        std::fprintf(stderr, "usage: quindle-bench-download one URL | parallel URL SIZE COUNT | drain\n");
        return 2;
    }
}
