#pragma once

#include "net/Connection.h"

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <memory>
#include <vector>

namespace quindle {

class TcpConnection final : public Connection, public std::enable_shared_from_this<TcpConnection> {
public:
    // What lingeringClose() still reads and drops of a peer that keeps sending, at most: time enough for
    // the peer to read the answer and stop, little enough that no peer holds the socket long.
    static constexpr std::chrono::seconds lingerTime{3};
    static constexpr std::size_t lingerBytes = 4 * 1024 * 1024;
    // The reads that drop them: small, as many connections may linger at once.
    static constexpr std::size_t lingerReadSize = 4096;

    explicit TcpConnection(asio::ip::tcp::socket socket);

    void setFailedHandler(std::function<void(std::error_code)> handler) override;
    void start() override;
    void receive(std::size_t maximum, ReceiveHandler handler) override;
    void receiveToPipe(int pipe, std::size_t maximum, SocketSplice splice, PipedHandler handler) override;
    bool hasUnreadBytes() override;
    void send(std::string bytes, SendHandler handler) override;
    void sendFile(int fd, std::uint64_t offset, std::size_t count, FileSentHandler handler) override;
    void cancel() override;
    // Shuts the sending side, so the answer is followed by the end of the stream, then reads and
    // drops what the peer still sends until it ends too or lingerTime or lingerBytes have passed,
    // and closes. Linux answers a close with unread bytes with a reset, which can destroy the
    // answer before the peer has read it. Keeps itself alive until then.
    void lingeringClose() override;
    std::string peerAddress() const override;

private:
    // One splice from the socket; when nothing has arrived, waits until something has and tries again.
    void trySplice(int pipe, std::size_t maximum, SocketSplice splice, PipedHandler handler);
    // Tells the failed handler once, unless the connection was cancelled.
    void reportFailure(std::error_code error);
    // Sets the socket non-blocking for the calls made outside Asio.
    std::error_code makeNonBlocking();
    // One sendfile call; when the socket is full, waits until it can take more and tries again.
    void trySendFile(int fd, std::uint64_t offset, std::size_t count, FileSentHandler handler);
    // One read of lingeringClose()'s, after discarded bytes.
    void discardNext(std::size_t discarded);

    asio::ip::tcp::socket socket_;
    std::vector<std::uint8_t> buffer_;
    // A receive is outstanding, reading into buffer_.
    bool reading_ = false;
    asio::steady_timer lingerTimer_;
    std::function<void(std::error_code)> failed_;
    bool cancelled_ = false;
};

} // namespace quindle
