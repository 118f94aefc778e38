/*
 * Drives one request from its first byte to the end of its connection, with a phase that decides
 * what may happen next. start() arms the first deadline and begins a loop in which each finished
 * read goes to the subclass and asks for the next one only while the phase still allows reading.
 * The subclass passes its bytes to takeHead(), which may park a complete head until
 * placeGranted(), and later answers through respond(). Every way out meets in end(). Callbacks
 * hold weak handles, so a pending read, send or timer doesn't keep the object alive.
 */
#include "http/RequestConnection.h"

#include "http/Messages.h"
#include "http/RequestHead.h"
#include "http/Response.h"
#include "http/Uuid.h"
#include "net/Connection.h"
#include "net/IdleTimer.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace quindle {

// The prefix has a slash on both sides, so the token "abc" gives "/abc/" and a longer token that
// merely begins the same way doesn't match.
RequestConnection::RequestConnection(std::shared_ptr<Connection> connection, WorkQueue& queue,
                                     std::string authority, std::string_view token,
                                     std::chrono::steady_clock::duration idleTimeout)
    : id_(randomUuid()), connection_(std::move(connection)), queue_(queue), authority_(std::move(authority)),
      prefix_("/" + std::string(token) + "/"), idleTimeout_(idleTimeout) {}

// Releasing resources is cancel()'s job alone; the owner always cancels first.
RequestConnection::~RequestConnection() = default;

// Needs the object to be owned by a shared_ptr already: otherwise the weak handles taken here are
// empty and no callback would do anything. The failure handler is set before the connection
// starts, so an early failure finds it.
void RequestConnection::start() {
    std::weak_ptr<RequestConnection> weak = weak_from_this();
    started_ = std::chrono::steady_clock::now();
    // The shorter period wins: an idle timeout of 2 seconds also cuts the 5 second first-byte
    // deadline to 2.
    armTimer(std::min<std::chrono::steady_clock::duration>(limits::firstByteTimeout, idleTimeout_));
    connection_->setFailedHandler([weak](std::error_code) {
        if (auto self = weak.lock()) self->cancel();
    });
    connection_->start();
    readNext();
}

void RequestConnection::armTimer(std::chrono::steady_clock::duration fromNow) {
    std::weak_ptr<RequestConnection> weak = weak_from_this();
    // The timer belongs to this object, so a strong handle in its callback would form a cycle and
    // keep both alive.
    timer_ = std::make_unique<IdleTimer>(queue_, [weak] {
        if (auto self = weak.lock()) self->cancel();
    });
    timer_->schedule(fromNow);
}

void RequestConnection::readNext() {
    std::weak_ptr<RequestConnection> weak = weak_from_this();
    // This branch never calls headBegan(), so a subclass should offer a pipe only once the head
    // has come.
    if (PipeRead target = nextReadPipe(); target.pipe >= 0) {
        connection_->receiveToPipe(target.pipe, nextReadSize(), std::move(target.splice),
                                   [weak](std::size_t count, bool isComplete, std::error_code error) {
                                       auto self = weak.lock();
                                       // An answer can begin while a read is still pending; what
                                       // that read brings is then dropped and the loop stops.
                                       if (!self || self->isResponding()) return;
                                       self->keepAlive();
                                       if (count > 0) self->consumePiped(count);
                                       if (self->continueAfterRead(isComplete, error)) self->readNext();
                                   });
        return;
    }
    connection_->receive(nextReadSize(),
                         [weak](std::span<const std::uint8_t> data, bool isComplete, std::error_code error) {
                             auto self = weak.lock();
                             if (!self || self->isResponding()) return;
                             self->keepAlive();
                             if (!data.empty()) {
                                 // The phase must change before consume(), which may take a whole
                                 // head from this very read and move on to a later phase.
                                 if (self->phase_ == Phase::firstByte) self->headBegan();
                                 self->consume(data);
                             }
                             if (self->continueAfterRead(isComplete, error)) self->readNext();
                         });
}

void RequestConnection::headBegan() {
    phase_ = Phase::head;
    // Counted from the start, so bytes that trickle in never extend it.
    const auto head = std::min<std::chrono::steady_clock::duration>(limits::headTimeout, idleTimeout_);
    // With a 10 second head deadline, a first byte that comes after 4 seconds leaves 6 for the
    // rest.
    if (timer_) timer_->schedule(started_ + head - std::chrono::steady_clock::now());
}

bool RequestConnection::continueAfterRead(bool isComplete, std::error_code error) {
    // The phase is judged before the end of input, so a peer that closes its sending side along
    // with its request isn't cancelled once an answer or a wait has begun.
    if (phase_ != Phase::firstByte && phase_ != Phase::head && phase_ != Phase::body) return false;
    if (isComplete || error) {
        cancel();
        return false;
    }
    return true;
}

// An empty result means that more bytes are needed, that the head was too large and has been
// answered, or that it waits for a place. In each case the subclass has nothing to do yet. On the
// call after a grant the held head is already there, so the new data is not appended and no place
// is asked for again.
std::optional<HeadBuffer::Split> RequestConnection::takeHead(std::span<const std::uint8_t> data) {
    if (!heldHead_) {
        switch (header_.append(data)) {
        case HeadBuffer::State::incomplete:
            return std::nullopt;
        case HeadBuffer::State::tooLarge:
            // The fields it asks its language with are likely among what came.
            language_ = languageOfHead(header_.received().substr(0, header_.received().find("\r\n\r\n")));
            respond(431, translated(language(), messages::headTooLarge));
            return std::nullopt;
        case HeadBuffer::State::complete:
            break;
        }
        heldHead_ = header_.take();
        language_ = languageOfHead(heldHead_->head);
        // A head the checks refuse is answered without a place, so only the token's holders
        // ever wait for one or keep one.
        if (placeRequest_ &&
            std::holds_alternative<RequestHead>(validateHead(heldHead_->head, authority_, prefix_)) &&
            !placeRequest_()) {
            // The wait has no deadline here, and this phase makes continueAfterRead() stop the
            // loop, so only placeGranted() or an ending moves the connection on.
            phase_ = Phase::place;
            timer_.reset();
            return std::nullopt;
        }
    }
    // The phase comes first because keepAlive() does nothing before the body; together they
    // replace the head's deadline with an idle period.
    phase_ = Phase::body;
    keepAlive();
    return std::exchange(heldHead_, std::nullopt);
}

// A grant that comes after a cancel changes nothing. Otherwise the empty consume() leads the
// subclass back to takeHead() for the held head, under a fresh timer since the old one was dropped
// for the wait.
void RequestConnection::placeGranted() {
    if (phase_ != Phase::place) return;
    phase_ = Phase::head;
    armTimer(idleTimeout_);
    consume({});
    if (continueAfterRead(false, {})) readNext();
}

void RequestConnection::servePage(std::string_view page) {
    if (pageServed_) pageServed_();
    respond(200, page, true, pageLines());
}

std::string RequestConnection::pageLines() const {
    return language_.chosen ? languageCookieLine(language_.language) : std::string();
}

void RequestConnection::respond(const Refusal& refusal) {
    respond(refusal.status, formatted(language(), refusal.message, {refusal.argument}));
}

std::string RequestConnection::peerAddress() const {
    return connection_->peerAddress();
}

void RequestConnection::waitForWork() {
    phase_ = Phase::working;
    timer_.reset();
}

void RequestConnection::doneWaiting() {
    // A cancel during the work has already ended the connection, and this keeps it from coming
    // back to life. Reading is not resumed here.
    if (phase_ != Phase::working) return;
    phase_ = Phase::body;
    // A cancelled idle timer never runs again: the answer that follows gets a fresh one, so a
    // peer that stops reading it cannot hold the connection.
    armTimer(idleTimeout_);
}

// Depends on the order of Phase: the deadlines of the steps before the body must not move, while
// an answer sent in pieces may still extend its time.
void RequestConnection::keepAlive() {
    if (timer_ && phase_ >= Phase::body) timer_->schedule(idleTimeout_);
}

void RequestConnection::respond(int status, std::string_view message, bool html,
                                std::string_view extraLines) {
    // The first answer wins, and later ones are dropped silently.
    if (isResponding()) return;
    phase_ = Phase::answering;
    std::weak_ptr<RequestConnection> weak = weak_from_this();
    connection_->send(buildResponse(status, message, html, extraLines), [weak](std::error_code error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            self->cancel();
        } else {
            self->endAfterAnswer();
        }
    });
}

void RequestConnection::cancel() {
    end(false);
}

void RequestConnection::endAfterAnswer() {
    end(true);
}

// The phase is set first, so a cancel() that comes back in from release() or from closing the
// connection returns at once. The owner is told last, when the timer, the request's resources and
// the connection have all been dealt with.
void RequestConnection::end(bool graceful) {
    if (phase_ == Phase::ended) return;
    phase_ = Phase::ended;
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    release();
    if (graceful) {
        connection_->lingeringClose();
    } else {
        connection_->cancel();
    }
    reportEnd();
}

} // namespace quindle
