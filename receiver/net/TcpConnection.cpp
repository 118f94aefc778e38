/*
 * Carries bytes over one asio TCP socket and reports each outcome through the handler passed with
 * the call. Pending reads and writes hold shared_from_this(), so the object outlives them even if
 * its owner lets go. A read error also goes to the failed handler, unless cancel() has closed the
 * socket.
 */
#include "receiver/net/TcpConnection.h"

#include <asio/error.hpp>
#include <asio/write.hpp>

namespace quindle {

std::string TcpConnection::peerAddress() const {
    std::error_code error;
    auto endpoint = socket_.remote_endpoint(error);
    return error ? std::string() : endpoint.address().to_string();
}

TcpConnection::TcpConnection(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}

void TcpConnection::setFailedHandler(std::function<void(std::error_code)> handler) {
    failed_ = std::move(handler);
}

void TcpConnection::start() {
    std::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
}

void TcpConnection::receive(std::size_t maximum, ReceiveHandler handler) {
    // The buffer only grows and later reads reuse it, so the span a handler gets holds good only
    // until the next receive().
    if (buffer_.size() < maximum) buffer_.resize(maximum);
    socket_.async_read_some(
        asio::buffer(buffer_.data(), maximum),
        [self = shared_from_this(), handler = std::move(handler)](std::error_code error, std::size_t count) {
            if (error == asio::error::eof) {
                handler({}, true, {});
            } else if (error) {
                if (error != asio::error::operation_aborted && self->failed_) {
                    // Moved out first, so a handler that calls cancel(), which clears failed_,
                    // does not destroy itself while running.
                    auto failed = std::move(self->failed_);
                    failed(error);
                }
                handler({}, false, error);
            } else {
                handler(std::span<const std::uint8_t>(self->buffer_.data(), count), false, {});
            }
        });
}

void TcpConnection::send(std::string bytes, SendHandler handler) {
    // async_write does not copy the bytes; the shared string keeps them in place until the write
    // is over.
    auto owned = std::make_shared<std::string>(std::move(bytes));
    asio::async_write(socket_, asio::buffer(*owned),
                      [self = shared_from_this(), owned, handler = std::move(handler)](
                          std::error_code error, std::size_t) { handler(error); });
}

void TcpConnection::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    failed_ = nullptr;
    std::error_code ignored;
    // Closing without a graceful shutdown: a refused or cut-off peer just sees the end.
    socket_.close(ignored);
}

} // namespace quindle
