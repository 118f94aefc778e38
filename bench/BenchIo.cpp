/*
 * Gives the bench programs blocking loopback sockets, whole transfers and small HTTP parsing.
 * Unexpected failures end the process through fail(), so callers need no error paths for them. The
 * transfer loops go on after partial transfers and interrupted calls, and a peer that has gone is
 * no failure: the senders return false and readToEnd returns what had arrived.
 */
#include "bench/BenchIo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quindle::bench {

void fail(std::string_view what) {
    // The message ends with the text for errno, so a check that fails without a system call, such
    // as parseNumber, sets errno first. The precision is given because a string_view need not end
    // in a null byte.
    std::fprintf(stderr, "bench: %.*s: %s\n", static_cast<int>(what.size()), what.data(),
                 std::strerror(errno));
    std::exit(1);
}

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

int connectLoopback(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("socket");
    sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("connect");
    return fd;
}

int listenLoopback(std::uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("socket");
    // Port 0 lets the system pick a free port; getsockname then reads back which one it was.
    sockaddr_in address = loopback(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("bind");
    if (::listen(fd, 64) != 0) fail("listen");
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) fail("getsockname");
    port = ntohs(address.sin_port);
    return fd;
}

bool writeAll(int fd, const void* data, std::size_t size, int flags) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed connection show up as EPIPE; without it SIGPIPE would by
        // default kill the process.
        ssize_t sent = ::send(fd, bytes, size, flags | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) return false;
        if (sent <= 0) fail("send");
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool sendFileRange(int socket, int file, std::uint64_t offset, std::uint64_t length) {
    auto position = static_cast<off_t>(offset);
    while (length > 0) {
        // sendfile advances position itself and leaves the file's own offset alone. It returns 0
        // when the file ends before the range does, which counts as a failure.
        ssize_t sent = ::sendfile(socket, file, &position, length);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) return false;
        if (sent <= 0) fail("sendfile");
        length -= static_cast<std::uint64_t>(sent);
    }
    return true;
}

std::string readToEnd(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == ECONNRESET) break;
        if (got < 0) fail("read");
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

int statusOf(std::string_view response) {
    // "HTTP/1.1 201 Created"
    if (response.size() < 12 || response.substr(0, 5) != "HTTP/") return 0;
    int status = 0;
    auto space = response.find(' ');
    if (space == std::string_view::npos) return 0;
    // In "HTTP/1.1 201 Created" the space is at 8, so parsing starts at 9 and stops after 201;
    // without digits there status stays 0.
    std::from_chars(response.data() + space + 1, response.data() + response.size(), status);
    return status;
}

std::string_view bodyOf(std::string_view response) {
    auto end = response.find("\r\n\r\n");
    // The view points into the response and must not outlive its buffer. It is empty both when the
    // blank line is missing and when the body is empty.
    return end == std::string_view::npos ? std::string_view{} : response.substr(end + 4);
}

std::uint64_t parseNumber(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12a" parses as 12 but stops before the end, so the second test rejects it.
    if (error != std::errc{} || end != text.data() + text.size()) {
        errno = EINVAL;
        fail(std::string("not a number: ") + std::string(text));
    }
    return value;
}

Address parseAddress(std::string_view url) {
    // Loopback only: the benchmarks never send to any other host.
    constexpr std::string_view scheme = "http://127.0.0.1:";
    if (url.substr(0, scheme.size()) != scheme) {
        errno = EINVAL;
        fail(std::string("address must begin with http://127.0.0.1: — ") + std::string(url));
    }
    std::string_view rest = url.substr(scheme.size());
    auto slash = rest.find('/');
    // For "8080/a/b" the port is "8080" and the path "/a/b"; with no slash, substr takes the whole
    // rest and the path becomes "/".
    std::string_view port = rest.substr(0, slash);
    Address address;
    address.port = static_cast<std::uint16_t>(parseNumber(port));
    address.authority = "127.0.0.1:" + std::string(port);
    address.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    return address;
}

} // namespace quindle::bench
