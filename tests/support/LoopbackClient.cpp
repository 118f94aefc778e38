/*
 * Plays the client side of TCP conversations with a server on 127.0.0.1. A LoopbackClient owns one
 * socket until close(), and the free functions build scenarios from it: a single exchange, four
 * held connections plus a fifth, a trickle of bytes, or a large body sent with different habits of
 * reading. Timeouts set on the socket bound each blocking send and recv, so a silent server shows
 * up as EAGAIN rather than a hang. Functions that need finer control work on descriptor()
 * directly, while the client object still closes it.
 */
#include "tests/support/LoopbackClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quindle::test {

// A failed socket or connect leaves fd_ at -1, which is all connected() looks at, so callers check
// that before anything else. Options go on before connect because the handshake fixes the window
// scale from the receive buffer, and because SO_SNDTIMEO bounds connect itself on Linux.
LoopbackClient::LoopbackClient(std::uint16_t port, std::chrono::milliseconds timeout, SocketBuffers buffers) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    if (buffers.send > 0) ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &buffers.send, sizeof buffers.send);
    if (buffers.receive > 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffers.receive, sizeof buffers.receive);
    // Splits milliseconds into seconds and microseconds: 1500 becomes {1, 500000}. A timeout of 0
    // would mean no limit at all to the kernel.
    timeval tv{static_cast<time_t>(timeout.count() / 1000),
               static_cast<suseconds_t>((timeout.count() % 1000) * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
}

LoopbackClient::~LoopbackClient() {
    close();
}

bool LoopbackClient::send(std::string_view bytes) {
    return sendOrError(bytes) == 0;
}

// A send may take only part of the bytes, so the view shrinks by what was taken until it is empty.
// Empty input returns 0 without touching the socket.
int LoopbackClient::sendOrError(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE would
        // end the test process.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno == EWOULDBLOCK ? EAGAIN : errno;
        if (n == 0) return EPIPE;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::string LoopbackClient::readAll() {
    std::string result;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            closedByPeer_ = true;
            break;
        }
        if (n < 0) {
            // A reset counts as the peer closing, while a timeout (EAGAIN) does not. Bytes read
            // before either are still returned.
            closedByPeer_ = errno == ECONNRESET;
            break;
        }
        result.append(buffer, static_cast<std::size_t>(n));
    }
    return result;
}

void LoopbackClient::setNoDelay() {
    int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void LoopbackClient::shutdownSend() {
    ::shutdown(fd_, SHUT_WR);
}

void LoopbackClient::reset() {
    // Lingering switched on with a time of zero makes the close below drop unsent data and send
    // RST instead of the usual FIN.
    linger option{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    close();
}

void LoopbackClient::close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the descriptor as gone, so that a second close(), such as the destructor's after
    // reset(), can't close a number the process has since reused.
    fd_ = -1;
}

std::string exchange(std::uint16_t port, std::string_view request) {
    LoopbackClient client(port);
    if (!client.connected() || !client.send(request)) return {};
    return client.readAll();
}

bool LoopbackClient::quietFor(std::chrono::milliseconds time) {
    pollfd entry{fd_, POLLIN, 0};
    // poll answers 0 only when the time ran out. Data, end of stream, a reset or a failed poll all
    // give another value, and so false.
    return ::poll(&entry, 1, static_cast<int>(time.count())) == 0;
}

bool LoopbackClient::readByServer(std::chrono::milliseconds timeout) {
    sockaddr_in own{}, peer{};
    socklen_t length = sizeof own;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&own), &length) != 0) return false;
    length = sizeof peer;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    // The table prints ports as hexadecimal numbers in host order, so 8080 appears as 1F90; ntohs
    // brings both ends to the same form before comparing.
    const unsigned client = ntohs(own.sin_port), server = ntohs(peer.sin_port);
    // The kernel's table of this namespace: our side has nothing unacknowledged, and the server's
    // side nothing its program has not yet read.
    const auto drained = [&] {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        // Both start false, so a connection whose rows are missing from the table counts as not
        // drained.
        bool sent = false, read = false;
        while (std::getline(table, line)) {
            unsigned localPort = 0, remotePort = 0;
            unsigned long outgoing = 0, incoming = 0;
            // Picks the local port, remote port, send queue and receive queue out of a row. The
            // heading line doesn't yield four values and is skipped.
            if (std::sscanf(line.c_str(), " %*u: %*x:%x %*x:%x %*x %lx:%lx", &localPort, &remotePort,
                            &outgoing, &incoming) != 4)
                continue;
            // Both ends live on this machine, so the connection has two rows with the ports
            // swapped: ours supplies the send queue, the server's the receive queue.
            if (localPort == client && remotePort == server) sent = outgoing == 0;
            if (localPort == server && remotePort == client) read = incoming == 0;
        }
        return sent && read;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!drained()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string exchangeUntil(std::uint16_t port, std::string_view request,
                          const std::function<bool(const std::string&)>& accepted,
                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::string answer = exchange(port, request);
        // The answer is judged before the clock, so at least one exchange is made, and on a
        // timeout the caller gets the last rejected answer and must check it again.
        if (accepted(answer) || std::chrono::steady_clock::now() >= deadline) return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FullTable fillConnectionTable(std::uint16_t port, std::string_view holding, std::string_view request,
                              const std::function<bool(const FullTable&)>& held,
                              std::chrono::milliseconds timeout) {
    FullTable table;
    for (int i = 0; i < 4; ++i) {
        // A small window, so that a download no one reads stays unfinished.
        table.holders.push_back(std::make_unique<LoopbackClient>(port, timeout, SocketBuffers{0, 16384}));
        if (!table.holders.back()->connected() || !table.holders.back()->send(holding)) {
            table.problem = "holder " + std::to_string(i + 1) + " could not connect and send";
            return table;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The fifth client connects only after this wait; earlier, it could take a place meant for a
    // holder. On the early returns waiting stays null, so callers look at problem first.
    while (!held(table)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            table.problem = "the server never held the four";
            return table;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    table.waiting = std::make_unique<LoopbackClient>(port, timeout);
    if (!table.waiting->connected() || !table.waiting->send(request))
        table.problem = "the fifth client could not connect and send";
    return table;
}

bool trickleUntilClosed(const std::vector<std::unique_ptr<LoopbackClient>>& clients, std::string_view bytes,
                        std::chrono::milliseconds interval, std::chrono::milliseconds limit) {
    std::vector<bool> closed(clients.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // next counts rounds, and all open clients get the same byte in a round. With bytes "abc",
    // rounds 0 to 3 send a, b, c, a. bytes must not be empty, as its size is the divisor.
    for (std::size_t next = 0; std::chrono::steady_clock::now() < deadline; ++next) {
        bool all = true;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (closed[i]) continue;
            const int fd = clients[i]->descriptor();
            char byte;
            // Peeking leaves any answer in the stream for the caller to read, and MSG_DONTWAIT
            // keeps one silent client from holding up the others.
            ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                closed[i] = true;
                continue;
            }
            all = false;
            ::send(fd, bytes.data() + next % bytes.size(), 1, MSG_NOSIGNAL);
        }
        if (all) return true;
        std::this_thread::sleep_for(interval);
    }
    return false;
}

AnswerWhileSending answerWhileSending(std::uint16_t port, std::string_view head, std::size_t bodySize,
                                      std::chrono::milliseconds timeout) {
    AnswerWhileSending result;
    LoopbackClient client(port, timeout);
    if (!client.connected() || !client.send(head)) return result;
    const int fd = client.descriptor();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::string chunk(65536, 'b');
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    while (std::chrono::steady_clock::now() < deadline) {
        // The first byte of an answer ends the upload for good. POLLOUT is then no longer asked
        // for, since a writable socket would make every poll return at once.
        const bool sending = result.answer.empty() && result.bodySent < bodySize;
        pollfd entry{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        // Waits at most 100 ms at a time, so the deadline is looked at again even when nothing
        // happens on the socket.
        if (::poll(&entry, 1, 100) < 0 && errno != EINTR) return result;
        // Sends first, as a client busy with its upload does; reads between sends.
        if (sending && (entry.revents & POLLOUT)) {
            ssize_t n =
                ::send(fd, chunk.data(), std::min(chunk.size(), bodySize - result.bodySent), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR) return result;
            if (n > 0) result.bodySent += static_cast<std::size_t>(n);
        }
        // Tried every round whatever poll reported: the socket is non-blocking, so having nothing
        // to read is just EAGAIN.
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0) {
            result.cleanEnd = true;
            return result;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR) return result;
        if (got > 0) result.answer.append(buffer, static_cast<std::size_t>(got));
    }
    return result;
}

} // namespace quindle::test

namespace quindle::test {

std::size_t largestReceiveBuffer() {
    std::ifstream limits("/proc/sys/net/ipv4/tcp_rmem");
    // The file holds the minimum, default and maximum sizes in that order. If it can't be read,
    // the result is 0.
    std::size_t least = 0, initial = 0, largest = 0;
    limits >> least >> initial >> largest;
    // The kernel counts its bookkeeping in the buffer too: the data it holds is at most this.
    return largest;
}

SentWhole sendWholeThenRead(std::uint16_t port, std::string_view head, std::size_t bodySize,
                            std::chrono::milliseconds timeout) {
    SentWhole result;
    LoopbackClient client(port, timeout, SocketBuffers{smallSendBuffer, 0});
    if (!client.connected() || !client.send(head)) return result;
    const std::string chunk(65536, 'b');
    while (result.bodySent < bodySize) {
        // The last chunk is cut to what remains: 150000 bytes go out as 65536, 65536 and 18928.
        const std::size_t size = std::min(chunk.size(), bodySize - result.bodySent);
        result.sendError = client.sendOrError(std::string_view(chunk).substr(0, size));
        if (result.sendError != 0) return result;
        // Only chunks sent whole are counted; the part of a failing chunk that went out is not.
        result.bodySent += size;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::recv(client.descriptor(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // A reset or the timeout is no clean end, whatever came before it.
        result.cleanEnd = n == 0;
        if (n <= 0) return result;
        result.answer.append(buffer, static_cast<std::size_t>(n));
    }
}

SentUntilStopped sendUntilStopped(std::uint16_t port, std::string_view head,
                                  std::chrono::milliseconds timeout) {
    SentUntilStopped result;
    // Started before connecting, so took covers the connection and the head as well as the body.
    const auto started = std::chrono::steady_clock::now();
    LoopbackClient client(port, timeout, SocketBuffers{smallSendBuffer, 0});
    // Any failure to connect is reported as ECONNREFUSED, whatever its real cause.
    result.sendError = client.connected() ? client.sendOrError(head) : ECONNREFUSED;
    const std::string chunk(65536, 'b');
    // Each send hands over what fits and blocks for the rest: count only what was taken.
    while (result.sendError == 0 && std::chrono::steady_clock::now() - started < timeout) {
        ssize_t n = ::send(client.descriptor(), chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result.sendError = errno == EWOULDBLOCK ? EAGAIN : errno;
        if (n > 0) result.bodySent += static_cast<std::size_t>(n);
    }
    // Reached without a failed send when the clock ended the loop; EAGAIN makes that look the same
    // as a send that timed out.
    if (result.sendError == 0) result.sendError = EAGAIN;
    result.took = std::chrono::steady_clock::now() - started;
    return result;
}

} // namespace quindle::test
