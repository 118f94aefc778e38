#include "net/IdleTimer.h"

#include "net/WorkQueue.h"

#include <asio/steady_timer.hpp>

namespace quindle {

// Shared with pending waits, so a wait that completes after the timer is gone
// finds its state alive and simply does nothing.
struct IdleTimer::State : std::enable_shared_from_this<State> {
    explicit State(asio::io_context& io) : timer(io) {}

    void arm() {
        unsigned armed = ++generation;
        waiting = true;
        timer.expires_at(deadline);
        timer.async_wait([self = shared_from_this(), armed](const std::error_code& error) {
            // A replaced wait completes too; only the newest one counts.
            if (error || self->cancelled || armed != self->generation) return;
            self->expired();
        });
    }

    void expired() {
        waiting = false;
        // The deadline moved on while the wait was armed: wait for the rest.
        if (std::chrono::steady_clock::now() < deadline) {
            arm();
            return;
        }
        auto run = handler;
        if (run) run();
    }

    asio::steady_timer timer;
    std::function<void()> handler;
    std::chrono::steady_clock::time_point deadline;
    unsigned generation = 0;
    bool waiting = false;
    bool cancelled = false;
};

IdleTimer::IdleTimer(WorkQueue& queue, std::function<void()> handler)
    : state_(std::make_shared<State>(queue.context())) {
    state_->handler = std::move(handler);
}

IdleTimer::~IdleTimer() { cancel(); }

void IdleTimer::schedule(std::chrono::steady_clock::duration fromNow) {
    if (state_->cancelled) return;
    state_->deadline = std::chrono::steady_clock::now() + fromNow;
    // Restarted at every read of an upload: a later deadline only needs noting,
    // the armed wait extends itself when it comes due, so the system timer is
    // not reprogrammed for each chunk.
    if (state_->waiting && state_->timer.expiry() <= state_->deadline) return;
    state_->arm();
}

void IdleTimer::cancel() {
    if (state_->cancelled) return;
    state_->cancelled = true;
    state_->handler = nullptr;
    state_->timer.cancel();
}

} // namespace quindle
