#pragma once

#include <asio/io_context.hpp>
#include <asio/executor_work_guard.hpp>

#include <functional>
#include <string>
#include <thread>

namespace quindle {

// One serial queue run by one thread. Everything of the network side (listener,
// connections, timers, file work of uploads) runs here, so none of it needs locks.
class WorkQueue {
public:
    explicit WorkQueue(std::string label);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Runs the block later, in the order posted.
    void post(std::function<void()> block);
    // Runs the block on the queue and waits for it. Never call it from the queue itself.
    void runSync(const std::function<void()>& block);
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

    asio::io_context& context() { return io_; }

private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

} // namespace quindle
