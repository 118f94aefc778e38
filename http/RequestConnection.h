#pragma once

#include "http/HeadBuffer.h"
#include "http/Limits.h"
#include "http/Refusal.h"
#include "http/RequestLanguage.h"
#include "net/Connection.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace quindle {

class IdleTimer;
class WorkQueue;

// What every server's connection does around its own request: reads under an idle timer,
// answers once, ends once and tells its owner once. A server adds what its request means
// through the hooks. Every member runs on the work queue.
//
// The first byte and then the whole request head must arrive within their deadlines from the
// start (limits::firstByteTimeout, limits::headTimeout, never longer than the idle period): bytes
// that trickle in do not extend them. A head with the address's token then asks its owner for one
// of the server's places and waits for it, reading nothing meanwhile; a refused head is answered
// without one. After the head every read or send starts another idle period.
class RequestConnection : public std::enable_shared_from_this<RequestConnection> {
public:
    virtual ~RequestConnection();
    RequestConnection(const RequestConnection&) = delete;
    RequestConnection& operator=(const RequestConnection&) = delete;

    const std::string& id() const { return id_; }
    // Called each time the page is answered; refusals never call it.
    void setPageServed(std::function<void()> served) { pageServed_ = std::move(served); }
    // Asked once, when a whole head carries the token: true when a place is this connection's
    // now, false when it waits for placeGranted(). Without it every head goes on at once.
    void setPlaceRequest(std::function<bool()> request) { placeRequest_ = std::move(request); }
    // The place it waited for is its own: the held head goes on.
    void placeGranted();

    void start();
    // Ends the connection; safe to call any number of times, acts once.
    void cancel();
    // Answers once with a whole body; the connection ends when it has been sent, through
    // Connection::lingeringClose(), so the peer reads the answer even while it is still sending.
    void respond(int status, std::string_view message, bool html = false, std::string_view extraLines = {});
    // A refusal in the request's language.
    void respond(const Refusal& refusal);

    bool isDone() const { return phase_ == Phase::ended; }
    // What the answers speak, known once the whole head came (Simplified Chinese before).
    Language language() const { return language_.language; }

protected:
    RequestConnection(std::shared_ptr<Connection> connection, WorkQueue& queue, std::string authority,
                      std::string_view token, std::chrono::steady_clock::duration idleTimeout);

    // Bytes as they arrive, until the connection answers or ends.
    virtual void consume(std::span<const std::uint8_t> data) = 0;
    // The most the next read may bring.
    virtual std::size_t nextReadSize() const { return limits::readSize; }
    // Where the next read goes instead of consume(): the writing end of a pipe, or -1, and the
    // call that moves a socket's bytes into it.
    struct PipeRead {
        int pipe = -1;
        Connection::SocketSplice splice;
    };
    virtual PipeRead nextReadPipe() const { return {}; }
    // How many bytes the last read put into that pipe, until the connection answers or ends.
    virtual void consumePiped(std::size_t) {}
    // Lets go of what the request holds; runs once, as the connection ends.
    virtual void release() {}
    // Tells the owner how the connection ended; runs once, last.
    virtual void reportEnd() = 0;

    // Adds bytes to the head; hands it out once complete. A head too large is answered here.
    std::optional<HeadBuffer::Split> takeHead(std::span<const std::uint8_t> data);
    // The page in the request's language, which the browser keeps when it was picked.
    void servePage(std::string_view page);
    // The lines an answer to the page carries beside it: the cookie of a picked language.
    std::string pageLines() const;
    // The answer goes out in pieces the subclass sends itself; reading stops.
    void beginStreaming() { phase_ = Phase::answering; }
    // Another idle period starts now, once the head has come.
    void keepAlive();
    // Ends the connection after its whole answer went out; like cancel() otherwise.
    void endAfterAnswer();
    // The answer is under way, or the connection has ended.
    bool isResponding() const { return phase_ >= Phase::answering; }
    // Work elsewhere decides the answer: reading stops and the idle timer with it, until
    // doneWaiting(). A cancel meanwhile still ends the connection.
    void waitForWork();
    void doneWaiting();
    std::string peerAddress() const;

    // A handle on this connection, as the subclass it is, that does not keep it alive.
    template <class Self> std::weak_ptr<Self> weakAs() {
        return std::static_pointer_cast<Self>(shared_from_this());
    }
    Connection& connection() { return *connection_; }
    const std::string& authority() const { return authority_; }
    const std::string& prefix() const { return prefix_; }

private:
    // Where the request is, one step at a time and in this order, but for work that hands it back
    // to its body; a cancel ends it from any step.
    enum class Phase {
        // Nothing has come yet: the first byte's deadline runs.
        firstByte,
        // The head is arriving under the whole head's deadline.
        head,
        // A whole head with the token waits for one of the server's places; nothing is read.
        place,
        // The head is the subclass's: what follows it is read under the idle timer.
        body,
        // Work elsewhere decides the answer: nothing is read and no timer runs.
        working,
        answering,
        ended,
    };

    void readNext();
    // A fresh idle timer, due after fromNow.
    void armTimer(std::chrono::steady_clock::duration fromNow);
    // The first byte came: the whole head's deadline replaces the first byte's.
    void headBegan();
    // After a read: whether to read again.
    bool continueAfterRead(bool isComplete, std::error_code error);
    // Ends once: the connection gracefully after an answer, or at once.
    void end(bool graceful);

    std::string id_;
    std::function<void()> pageServed_;
    std::function<bool()> placeRequest_;
    std::shared_ptr<Connection> connection_;
    WorkQueue& queue_;
    std::string authority_;
    std::string prefix_;
    HeadBuffer header_;
    RequestLanguage language_;
    // A whole head with the token, kept while it waits for a place.
    std::optional<HeadBuffer::Split> heldHead_;
    std::chrono::steady_clock::time_point started_;
    std::unique_ptr<IdleTimer> timer_;
    Phase phase_ = Phase::firstByte;
    std::chrono::steady_clock::duration idleTimeout_;
};

} // namespace quindle
