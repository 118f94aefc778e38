#pragma once

#include "net/Connection.h"

#include <asio/ip/tcp.hpp>

#include <memory>
#include <vector>

namespace quindle {

class TcpConnection final : public Connection, public std::enable_shared_from_this<TcpConnection> {
public:
    explicit TcpConnection(asio::ip::tcp::socket socket);

    void setFailedHandler(std::function<void(std::error_code)> handler) override;
    void start() override;
    void receive(std::size_t maximum, ReceiveHandler handler) override;
    void receiveToPipe(int pipe, std::size_t maximum, PipedHandler handler) override;
    void send(std::string bytes, SendHandler handler) override;
    void sendFile(int fd, std::uint64_t offset, std::size_t count, FileSentHandler handler) override;
    void cancel() override;
    std::string peerAddress() const override;

private:
    // One splice from the socket; when nothing has arrived, waits until something has and tries again.
    void trySplice(int pipe, std::size_t maximum, PipedHandler handler);
    // Sets the socket non-blocking for the calls made outside Asio; false with the error posted
    // to fail when that cannot be done.
    // Tells the failed handler once, unless the connection was cancelled.
    void reportFailure(std::error_code error);
    // Sets the socket non-blocking for the calls made outside Asio.
    std::error_code makeNonBlocking();
    // One sendfile call; when the socket is full, waits until it can take more and tries again.
    void trySendFile(int fd, std::uint64_t offset, std::size_t count, FileSentHandler handler);

    asio::ip::tcp::socket socket_;
    std::vector<std::uint8_t> buffer_;
    std::function<void(std::error_code)> failed_;
    bool cancelled_ = false;
};

} // namespace quindle
