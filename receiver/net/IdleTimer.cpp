#include "receiver/net/IdleTimer.h"

#include "receiver/net/WorkQueue.h"

#include <asio/steady_timer.hpp>

namespace quindle {

// Shared with pending waits, so a wait that completes after the timer is gone
// finds its state alive and simply does nothing.
struct IdleTimer::State {
    explicit State(asio::io_context& io) : timer(io) {}
    asio::steady_timer timer;
    std::function<void()> handler;
    unsigned generation = 0;
    bool cancelled = false;
};

IdleTimer::IdleTimer(WorkQueue& queue, std::function<void()> handler)
    : state_(std::make_shared<State>(queue.context())) {
    state_->handler = std::move(handler);
}

IdleTimer::~IdleTimer() { cancel(); }

void IdleTimer::schedule(std::chrono::steady_clock::duration fromNow) {
    if (state_->cancelled) return;
    unsigned generation = ++state_->generation;
    state_->timer.expires_after(fromNow);
    state_->timer.async_wait([state = state_, generation](const std::error_code& error) {
        // A replaced deadline completes its old wait too; only the newest may fire.
        if (error || state->cancelled || generation != state->generation) return;
        auto handler = state->handler;
        if (handler) handler();
    });
}

void IdleTimer::cancel() {
    if (state_->cancelled) return;
    state_->cancelled = true;
    state_->handler = nullptr;
    state_->timer.cancel();
}

} // namespace quindle
