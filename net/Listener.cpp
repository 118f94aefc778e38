/*
 * Accepts TCP connections on one IPv4 address and hands them to the connection handler, with one
 * accept outstanding at a time. create binds and listens, start posts the ready report and the
 * first accept to the queue, and each completed accept leads to the next until a pause, a cancel
 * or a fatal error. Callbacks hold weak references, so a pending accept or timer does not keep the
 * listener alive. The handlers must be set before the work posted by start runs, or the ready
 * report is lost and early connections are closed.
 */
#include "net/Listener.h"

#include "net/AddressWatcher.h"
#include "net/TcpConnection.h"
#include "net/WorkQueue.h"

#include <asio/error.hpp>
#include <asio/post.hpp>

#include <cerrno>

namespace quindle {

namespace {

// Errno numbers mean the same in both categories. In any other category an equal number is an
// unrelated error, so it must not reach the switch below.
bool isSystemError(const std::error_code& error) {
    return error.category() == std::system_category() ||
           error.category() == asio::error::get_system_category();
}

} // namespace

AcceptFailure classifyAcceptFailure(const std::error_code& error) {
    if (!isSystemError(error)) return AcceptFailure::fatal;
    switch (error.value()) {
    // Shortages that last until something else frees resources: accepting again at once
    // would only spin.
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return AcceptFailure::retryLater;
    // One connection's trouble, or its network's, passed up by accept(2): the listener itself
    // is fine, and Linux asks callers to accept again.
    case ECONNABORTED:
    case EINTR:
    case EAGAIN:
    case EPROTO:
    case EPERM:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return AcceptFailure::retryNow;
    default:
        return AcceptFailure::fatal;
    }
}

namespace {

constexpr auto shortageRetryDelay = std::chrono::milliseconds(50);

} // namespace

Result<std::shared_ptr<Listener>> Listener::create(WorkQueue& queue, const std::string& host,
                                                   std::uint16_t port) {
    std::error_code error;
    auto address = asio::ip::make_address_v4(host, error);
    if (error) return error;
    // Subscribed before binding: an address that leaves in between either fails the
    // bind or is reported. Without the watch the listener still serves; it only cannot
    // tell that its address went away.
    auto watcher = AddressWatcher::create(queue, address);
    asio::ip::tcp::acceptor acceptor(queue.context());
    asio::ip::tcp::endpoint endpoint(address, port);
    acceptor.open(endpoint.protocol(), error);
    // Each step runs only if those before it succeeded, so error keeps the first failure.
    // reuse_address lets a restarted process bind a fixed port while old connections are still in
    // TIME_WAIT.
    if (!error) acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) return error;
    // The constructor is private, so make_shared could not call it. A failed watch becomes a null
    // pointer, which start and cancel test for.
    return std::shared_ptr<Listener>(
        new Listener(queue, std::move(acceptor), watcher ? std::move(*watcher) : nullptr));
}

Listener::Listener(WorkQueue& queue, asio::ip::tcp::acceptor acceptor,
                   std::unique_ptr<AddressWatcher> watcher)
    : queue_(queue), acceptor_(std::move(acceptor)), watcher_(std::move(watcher)),
      retryTimer_(queue.context()) {}

Listener::~Listener() {
    std::error_code ignored;
    acceptor_.close(ignored);
}

void Listener::start() {
    std::error_code error;
    // With port 0 the system picks the number at bind, so it is read back from the socket.
    auto endpoint = acceptor_.local_endpoint(error);
    if (!error) port_ = endpoint.port();
    asio::post(queue_.context(), [weak = weak_from_this()] {
        if (auto self = weak.lock(); self && !self->cancelled_) {
            self->report(ListenerState::ready, {});
            self->acceptNext();
        }
    });
    if (watcher_) {
        watcher_->start([weak = weak_from_this()](std::error_code error) {
            if (auto self = weak.lock()) self->reportWaiting(error);
        });
    }
}

std::optional<std::uint16_t> Listener::port() const {
    return port_;
}

void Listener::cancel() {
    if (cancelled_) return;
    // Set before anything is closed: completions already queued can no longer be stopped, and this
    // flag is what turns them away when they run.
    cancelled_ = true;
    stateHandler_ = nullptr;
    connectionHandler_ = nullptr;
    port_.reset();
    if (watcher_) watcher_->cancel();
    retryTimer_.cancel();
    std::error_code ignored;
    acceptor_.close(ignored);
}

void Listener::reportWaiting(std::error_code error) {
    if (cancelled_) return;
    report(ListenerState::waiting, error);
}

void Listener::report(ListenerState state, std::error_code error) {
    // Copied: the handler may cancel this listener, which clears the member.
    auto handler = stateHandler_;
    if (handler) handler(state, error);
}

void Listener::pause() {
    paused_ = true;
}

void Listener::resume() {
    paused_ = false;
    acceptNext();
}

void Listener::acceptNext() {
    // accepting_ keeps a single chain of accepts: an accept begun before pause() stays
    // outstanding, and resume() must not start a second one beside it.
    if (cancelled_ || paused_ || accepting_) return;
    accepting_ = true;
    acceptor_.async_accept([weak = weak_from_this()](std::error_code error, asio::ip::tcp::socket socket) {
        auto self = weak.lock();
        if (!self || self->cancelled_) return;
        ++self->acceptAttempts_;
        if (error) {
            switch (classifyAcceptFailure(error)) {
            case AcceptFailure::retryLater:
                // accepting_ stays true during the wait, so resume() cannot cut the delay short. A
                // lasting shortage thus costs at most about 20 attempts a second.
                self->retryTimer_.expires_after(shortageRetryDelay);
                self->retryTimer_.async_wait([weak](std::error_code waitError) {
                    auto listener = weak.lock();
                    if (waitError || !listener) return;
                    listener->accepting_ = false;
                    listener->acceptNext();
                });
                return;
            case AcceptFailure::retryNow:
                self->accepting_ = false;
                self->acceptNext();
                return;
            case AcceptFailure::fatal:
                self->accepting_ = false;
                self->report(ListenerState::failed, error);
                return;
            }
            return;
        }
        // Cleared before the handler runs, so a handler that pauses and resumes can start the next
        // accept itself; the call at the end then finds it outstanding and returns.
        self->accepting_ = false;
        auto connection = std::make_shared<TcpConnection>(std::move(socket));
        auto handler = self->connectionHandler_;
        if (handler) {
            handler(connection);
        } else {
            // Nobody is there to take the connection, so it is closed rather than leaving the peer
            // waiting.
            connection->cancel();
        }
        self->acceptNext();
    });
}

} // namespace quindle
