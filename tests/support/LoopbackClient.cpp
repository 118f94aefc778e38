#include "tests/support/LoopbackClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace quindle::test {

LoopbackClient::LoopbackClient(std::uint16_t port, std::chrono::milliseconds timeout) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    timeval tv{static_cast<time_t>(timeout.count() / 1000), static_cast<suseconds_t>((timeout.count() % 1000) * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
}

LoopbackClient::~LoopbackClient() { close(); }

bool LoopbackClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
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

void LoopbackClient::shutdownSend() { ::shutdown(fd_, SHUT_WR); }

void LoopbackClient::reset() {
    linger option{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    close();
}

void LoopbackClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string exchange(std::uint16_t port, std::string_view request) {
    LoopbackClient client(port);
    if (!client.connected() || !client.send(request)) return {};
    return client.readAll();
}

bool LoopbackClient::quietFor(std::chrono::milliseconds time) {
    pollfd entry{fd_, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(time.count())) == 0;
}

std::string exchangeUntil(std::uint16_t port, std::string_view request,
                          const std::function<bool(const std::string&)>& accepted,
                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::string answer = exchange(port, request);
        if (accepted(answer) || std::chrono::steady_clock::now() >= deadline) return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FullTable fillConnectionTable(std::uint16_t port, std::string_view request, std::chrono::milliseconds timeout) {
    FullTable table;
    // Accepted in the order they connect, so the fifth comes after the four.
    for (int i = 0; i < 4; ++i) {
        table.idle.push_back(std::make_unique<LoopbackClient>(port, timeout));
        if (!table.idle.back()->connected()) {
            table.problem = "idle client " + std::to_string(i + 1) + " could not connect";
            return table;
        }
    }
    LoopbackClient fifth(port, std::chrono::seconds(5));
    if (!fifth.connected()) {
        table.problem = "the fifth client could not connect";
        return table;
    }
    fifth.send(request);
    std::string answer = fifth.readAll();
    if (!answer.empty())
        table.problem = "the fifth client was answered: " + answer.substr(0, 80);
    else if (!fifth.closedByPeer())
        table.problem = "the fifth client was neither answered nor closed";
    return table;
}

} // namespace quindle::test
