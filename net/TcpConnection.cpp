/*
 * Carries one TCP connection over an Asio socket. Plain reads and writes go through Asio, while
 * moving bytes to a pipe or from a file calls the kernel on the native descriptor and uses Asio
 * only to wait until the socket is ready. Pending operations hold a shared pointer to the
 * connection, so it must be owned by a shared_ptr before the first of them starts. Results reach
 * their handlers through the socket's executor, not from inside the call that asked for them.
 * There are no locks, so calls must come from the thread that runs this executor. cancel() ends
 * everything at once; lingeringClose() gets there after draining the peer.
 */
#include "net/TcpConnection.h"

#include <asio/error.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <cerrno>

namespace quindle {

std::string TcpConnection::peerAddress() const {
    std::error_code error;
    // Fails once the socket is closed or the peer is gone, so a caller that needs the address
    // later should ask early.
    auto endpoint = socket_.remote_endpoint(error);
    return error ? std::string() : endpoint.address().to_string();
}

TcpConnection::TcpConnection(asio::ip::tcp::socket socket)
    : socket_(std::move(socket)), lingerTimer_(socket_.get_executor()) {}

void TcpConnection::setFailedHandler(std::function<void(std::error_code)> handler) {
    failed_ = std::move(handler);
}

void TcpConnection::start() {
    std::error_code ignored;
    // Sends small writes at once instead of holding them back to be merged. A failure costs only
    // delay, so it is ignored.
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
}

void TcpConnection::reportFailure(std::error_code error) {
    if (error == asio::error::operation_aborted || !failed_) return;
    // Runs from a local, so the handler may call cancel(), which clears failed_, without
    // destroying the function being executed.
    auto failed = std::move(failed_);
    failed(error);
}

void TcpConnection::receive(std::size_t maximum, ReceiveHandler handler) {
    // The buffer only grows here, and growing may move it, so a second receive must not start
    // while one is outstanding.
    if (buffer_.size() < maximum) buffer_.resize(maximum);
    reading_ = true;
    socket_.async_read_some(
        asio::buffer(buffer_.data(), maximum),
        [self = shared_from_this(), handler = std::move(handler)](std::error_code error, std::size_t count) {
            // Cleared before the handler runs, because the handler may start the next receive or a
            // lingering close. Either can change buffer_, so the span it is given is good only
            // until then.
            self->reading_ = false;
            if (error == asio::error::eof) {
                handler({}, true, {});
            } else if (error) {
                self->reportFailure(error);
                handler({}, false, error);
            } else {
                handler(std::span<const std::uint8_t>(self->buffer_.data(), count), false, {});
            }
        });
}

void TcpConnection::send(std::string bytes, SendHandler handler) {
    // Asio does not copy the bytes; the shared string keeps them in place until the last partial
    // write is done. An error goes to this handler alone, not to the failed handler.
    auto owned = std::make_shared<std::string>(std::move(bytes));
    asio::async_write(socket_, asio::buffer(*owned),
                      [self = shared_from_this(), owned, handler = std::move(handler)](
                          std::error_code error, std::size_t) { handler(error); });
}

std::error_code TcpConnection::makeNonBlocking() {
    // sendfile and splice must return EAGAIN rather than block the work queue.
    std::error_code error;
    if (!socket_.native_non_blocking()) socket_.native_non_blocking(true, error);
    return error;
}

void TcpConnection::receiveToPipe(int pipe, std::size_t maximum, SocketSplice splice, PipedHandler handler) {
    if (std::error_code error = makeNonBlocking()) {
        asio::post(socket_.get_executor(), [handler = std::move(handler), error] { handler(0, false, error); });
        return;
    }
    trySplice(pipe, maximum, std::move(splice), std::move(handler));
}

bool TcpConnection::hasUnreadBytes() {
    if (cancelled_ || !socket_.is_open()) return false;
    std::uint8_t byte;
    ssize_t got;
    do {
        // Peeking leaves the byte for the next read. The end of the stream (0) and errors,
        // including nothing having arrived, all answer false.
        got = ::recv(socket_.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    return got > 0;
}

void TcpConnection::trySplice(int pipe, std::size_t maximum, SocketSplice splice, PipedHandler handler) {
    // Checked on each retry: cancel() may run after a wait has succeeded but before its handler
    // does, which then arrives without an error.
    if (cancelled_ || !socket_.is_open()) {
        asio::post(socket_.get_executor(),
                   [handler = std::move(handler)] { handler(0, false, asio::error::operation_aborted); });
        return;
    }
    // Each call takes what has arrived so far; taking until nothing is left, rather than once,
    // fills the pipe and leaves the thread asleep for new bytes far less often.
    std::size_t moved = 0;
    int failure = 0;
    bool ended = false;
    // With maximum 65536 and 40000 bytes moved first, the next call asks for 25536. If that gives
    // EAGAIN, the handler gets 40000 and no error. The splice function must report failure through
    // errno as splice(2) does; EINTR simply goes round again.
    while (moved < maximum) {
        ssize_t got = splice(socket_.native_handle(), pipe, maximum - moved);
        if (got > 0) {
            moved += static_cast<std::size_t>(got);
        } else if (got == 0) {
            ended = true;
            break;
        } else if (errno != EINTR) {
            failure = errno;
            break;
        }
    }
    // Waits only if nothing was moved; otherwise the bytes already in the pipe would go
    // unreported.
    if (moved == 0 && (failure == EAGAIN || failure == EWOULDBLOCK)) {
        socket_.async_wait(asio::socket_base::wait_read,
                           [self = shared_from_this(), pipe, maximum, splice = std::move(splice),
                            handler = std::move(handler)](std::error_code error) mutable {
                               if (error) {
                                   self->reportFailure(error);
                                   handler(0, false, error);
                               } else {
                                   self->trySplice(pipe, maximum, std::move(splice), std::move(handler));
                               }
                           });
        return;
    }
    std::error_code error;
    if (failure != 0 && failure != EAGAIN && failure != EWOULDBLOCK) {
        error = std::error_code(failure, std::system_category());
        reportFailure(error);
    }
    // Never inline, as receive's handler never is.
    asio::post(socket_.get_executor(), [handler = std::move(handler), moved, ended, error] {
        handler(moved, ended, error);
    });
}

void TcpConnection::sendFile(int fd, std::uint64_t offset, std::size_t count, FileSentHandler handler) {
    if (std::error_code error = makeNonBlocking()) {
        asio::post(socket_.get_executor(), [handler = std::move(handler), error] { handler(0, error); });
        return;
    }
    trySendFile(fd, offset, count, std::move(handler));
}

void TcpConnection::trySendFile(int fd, std::uint64_t offset, std::size_t count, FileSentHandler handler) {
    // After cancel() the caller may already have closed fd and its number been reused.
    if (cancelled_ || !socket_.is_open()) {
        asio::post(socket_.get_executor(),
                   [handler = std::move(handler)] { handler(0, asio::error::operation_aborted); });
        return;
    }
    // sendfile advances this copy and leaves the descriptor's own file position alone; offset
    // stays unchanged for a retry.
    auto position = static_cast<off_t>(offset);
    ssize_t sent;
    do {
        sent = ::sendfile(socket_.native_handle(), fd, &position, count);
    } while (sent < 0 && errno == EINTR);
    // Nothing was sent, so the retry repeats the same range. A partial send is not continued here:
    // if 200000 of 1000000 bytes go out, the handler gets 200000 and the caller asks for the rest.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        socket_.async_wait(asio::socket_base::wait_write,
                           [self = shared_from_this(), fd, offset, count,
                            handler = std::move(handler)](std::error_code error) mutable {
                               if (error) {
                                   handler(0, error);
                               } else {
                                   self->trySendFile(fd, offset, count, std::move(handler));
                               }
                           });
        return;
    }
    std::error_code error;
    if (sent < 0) {
        error = std::error_code(errno, std::system_category());
        // Otherwise the cast below would turn -1 into a huge count.
        sent = 0;
    } else if (sent == 0 && count > 0) {
        // The file ends before the range it was asked for: it shrank since it was opened.
        error = std::make_error_code(std::errc::io_error);
    }
    // Never inline: the caller may answer by sending again, which must not nest.
    asio::post(socket_.get_executor(), [handler = std::move(handler), sent, error] {
        handler(static_cast<std::size_t>(sent), error);
    });
}

void TcpConnection::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    failed_ = nullptr;
    lingerTimer_.cancel();
    std::error_code ignored;
    // Closing makes outstanding operations complete with operation_aborted, so their handlers
    // still run, later. The flag is already set by then and keeps the retries off the closed
    // descriptor.
    socket_.close(ignored);
}

void TcpConnection::lingeringClose() {
    if (cancelled_) return;
    // From here on the answer is out, and a peer that drops the connection is no longer a failure
    // to report.
    failed_ = nullptr;
    std::error_code error;
    socket_.shutdown(asio::socket_base::shutdown_send, error);
    if (error) {
        cancel();
        return;
    }
    lingerTimer_.expires_after(lingerTime);
    lingerTimer_.async_wait([self = shared_from_this()](std::error_code error) {
        // cancel() stops the timer, which then completes with an error and is ignored here.
        if (!error) self->cancel();
    });
    // An outstanding receive still writes into buffer_, so it must not be replaced then. Otherwise
    // the swap frees the large buffer, which shrinking with resize would keep.
    if (!reading_) std::vector<std::uint8_t>(lingerReadSize).swap(buffer_);
    discardNext(0);
}

void TcpConnection::discardNext(std::size_t discarded) {
    socket_.async_read_some(asio::buffer(buffer_),
                            [self = shared_from_this(), discarded](std::error_code error, std::size_t count) {
                                // The end of the stream counts as an error here and closes as
                                // well. With full reads of 4096 bytes, the 1024th brings the total
                                // to 4194304, which is lingerBytes, and closes.
                                if (error || discarded + count >= lingerBytes) {
                                    self->cancel();
                                    return;
                                }
                                self->discardNext(discarded + count);
                            });
}

} // namespace quindle
