/*
 * Drives one request from first read to last report. start() arms the timer and begins a loop in
 * which readNext() passes bytes to the subclass and continueAfterRead() decides whether to go on.
 * An answer, a wait or the end breaks that loop, each through its own flag. All endings meet in
 * end(), which closes the connection and then tells the owner.
 */
#include "http/RequestConnection.h"

#include "http/Messages.h"
#include "http/Response.h"
#include "http/Uuid.h"
#include "net/Connection.h"
#include "net/IdleTimer.h"

namespace quindle {

// The queue is kept by reference and must outlive this object. The slash after the token makes a
// path match the whole token: "ab12" gives "/ab12/", which "/ab12x" does not start with.
RequestConnection::RequestConnection(std::shared_ptr<Connection> connection, WorkQueue& queue,
                                     std::string authority, std::string_view token,
                                     std::chrono::steady_clock::duration idleTimeout)
    : id_(randomUuid()), connection_(std::move(connection)), queue_(queue), authority_(std::move(authority)),
      prefix_("/" + std::string(token) + "/"), idleTimeout_(idleTimeout) {}

// Releasing resources is cancel()'s job alone; the owner always cancels first.
RequestConnection::~RequestConnection() = default;

// The object must already be held by a shared_ptr, or the weak handles are empty and the callbacks
// do nothing. They are weak because this object owns the timer and shares the connection; strong
// ones could keep it alive in a cycle.
void RequestConnection::start() {
    std::weak_ptr<RequestConnection> weak = weak_from_this();
    timer_ = std::make_unique<IdleTimer>(queue_, [weak] {
        if (auto self = weak.lock()) self->cancel();
    });
    timer_->schedule(idleTimeout_);
    connection_->setFailedHandler([weak](std::error_code) {
        if (auto self = weak.lock()) self->cancel();
    });
    connection_->start();
    readNext();
}

void RequestConnection::readNext() {
    std::weak_ptr<RequestConnection> weak = weak_from_this();
    // Asked before each read, so a subclass can switch between pipe and memory from one read to
    // the next.
    if (PipeRead target = nextReadPipe(); target.pipe >= 0) {
        connection_->receiveToPipe(target.pipe, nextReadSize(), std::move(target.splice),
                                   [weak](std::size_t count, bool isComplete, std::error_code error) {
                                       auto self = weak.lock();
                                       // An answer or a cancel may have come while this read was
                                       // pending; its bytes are then dropped.
                                       if (!self || self->done_ || self->responding_) return;
                                       self->keepAlive();
                                       if (count > 0) self->consumePiped(count);
                                       if (self->continueAfterRead(isComplete, error)) self->readNext();
                                   });
        return;
    }
    connection_->receive(nextReadSize(),
                         [weak](std::span<const std::uint8_t> data, bool isComplete, std::error_code error) {
                             auto self = weak.lock();
                             if (!self || self->done_ || self->responding_) return;
                             self->keepAlive();
                             if (!data.empty()) self->consume(data);
                             if (self->continueAfterRead(isComplete, error)) self->readNext();
                         });
}

bool RequestConnection::continueAfterRead(bool isComplete, std::error_code error) {
    // Checked before the end of input, so a peer that closes its sending side after a full request
    // still gets its answer.
    if (done_ || responding_ || waiting_) return false;
    if (isComplete || error) {
        cancel();
        return false;
    }
    return true;
}

std::optional<HeadBuffer::Split> RequestConnection::takeHead(std::span<const std::uint8_t> data) {
    switch (header_.append(data)) {
    case HeadBuffer::State::incomplete:
        return std::nullopt;
    case HeadBuffer::State::tooLarge:
        // Leaves the connection responding, which is how a caller can tell this empty result from
        // an incomplete head.
        respond(431, messages::headTooLarge);
        return std::nullopt;
    case HeadBuffer::State::complete:
        break;
    }
    // Set before keepAlive(), which does nothing until the head has been taken.
    headTaken_ = true;
    keepAlive();
    return header_.take();
}

void RequestConnection::servePage(std::string_view page) {
    if (pageServed_) pageServed_();
    respond(200, page, true);
}

std::string RequestConnection::peerAddress() const {
    return connection_->peerAddress();
}

void RequestConnection::waitForWork() {
    waiting_ = true;
    if (timer_) timer_->cancel();
}

// Restarts the timer but not the reading; that loop stopped when the wait began.
void RequestConnection::doneWaiting() {
    waiting_ = false;
    keepAlive();
}

void RequestConnection::keepAlive() {
    if (timer_ && headTaken_) timer_->schedule(idleTimeout_);
}

void RequestConnection::respond(int status, std::string_view message, bool html,
                                std::string_view extraLines) {
    if (responding_ || done_) return;
    // Set before sending, so a second respond() returns at once and pending reads are ignored.
    responding_ = true;
    std::weak_ptr<RequestConnection> weak = weak_from_this();
    connection_->send(buildResponse(status, message, html, extraLines), [weak](std::error_code error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            self->cancel();
        } else {
            self->finish();
        }
    });
}

void RequestConnection::cancel() {
    end(false);
}

void RequestConnection::finish() {
    end(true);
}

void RequestConnection::end(bool graceful) {
    if (done_) return;
    // Set first, so a call that comes back here from release() or the connection does nothing.
    done_ = true;
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    release();
    if (graceful) {
        connection_->finish();
    } else {
        connection_->cancel();
    }
    reportEnd();
}

} // namespace quindle
