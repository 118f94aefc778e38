#pragma once

// Small blocking helpers shared by the bench programs: loopback sockets, whole
// writes and a clock. Every failure ends the program with a message, since a
// benchmark that half-worked must not print a figure.

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quindle::bench {

[[noreturn]] void fail(std::string_view what);

// A connected TCP socket to 127.0.0.1:port.
int connectLoopback(std::uint16_t port);

// A listening socket on 127.0.0.1 with a port the system chooses; port is set.
int listenLoopback(std::uint16_t& port);

// Writes all bytes; false when the peer has gone (it may have answered early).
bool writeAll(int fd, const void* data, std::size_t size, int flags = 0);

// Sends length bytes of a file from offset with sendfile; false when the peer has gone.
bool sendFileRange(int socket, int file, std::uint64_t offset, std::uint64_t length);

// Reads until the peer ends its stream.
std::string readToEnd(int fd);

// The status code of an HTTP response, or 0 when there is none.
int statusOf(std::string_view response);

// The body of an HTTP response (after the empty line).
std::string_view bodyOf(std::string_view response);

// "http://127.0.0.1:PORT/path" split into port and path.
struct Address {
    std::uint16_t port;
    std::string authority; // "127.0.0.1:PORT"
    std::string path;      // begins with "/"
};
Address parseAddress(std::string_view url);

// 64-bit number from text, or fail.
std::uint64_t parseNumber(std::string_view text);

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace quindle::bench
