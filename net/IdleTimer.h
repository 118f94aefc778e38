#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quindle {

class WorkQueue;

// A one-shot timer on the work queue. Scheduling again replaces the deadline;
// after cancel() the handler never runs.
class IdleTimer {
public:
    IdleTimer(WorkQueue& queue, std::function<void()> handler);
    ~IdleTimer();
    IdleTimer(const IdleTimer&) = delete;
    IdleTimer& operator=(const IdleTimer&) = delete;

    void schedule(std::chrono::steady_clock::duration fromNow);
    void cancel();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quindle
