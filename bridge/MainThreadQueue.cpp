#include "bridge/MainThreadQueue.h"

#include <QMetaObject>

namespace quindle {

MainThreadQueue::MainThreadQueue() = default;

void MainThreadQueue::post(std::function<void()> block) {
    // The blocks cross over under a lock of ours: Qt orders its queued calls with locks inside
    // its own library, where a thread checker cannot see them. Queued calls to one object
    // arrive in the order they were made, each runs the oldest block, and calls still queued
    // when this object is destroyed are dropped.
    {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
    }
    QMetaObject::invokeMethod(this, "runOldest", Qt::QueuedConnection);
}

void MainThreadQueue::runOldest() {
    std::function<void()> block;
    {
        std::lock_guard lock(mutex_);
        if (blocks_.empty()) return;
        block = std::move(blocks_.front());
        blocks_.pop_front();
    }
    block();
}

} // namespace quindle
