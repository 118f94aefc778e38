#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace quindle {

// Carries blocks from a server's threads to the thread that made this queue, where they run one at
// a time in the order they were posted. Blocks still waiting when the queue is destroyed are
// dropped, so a block may use its owner as long as the owner holds the queue.
class MainThreadQueue : public QObject {
    Q_OBJECT

public:
    // No parent: the owner holds it as a member and destroys it with itself.
    MainThreadQueue();

    // From any thread.
    void post(std::function<void()> block);

private:
    Q_INVOKABLE void runOldest();

    std::mutex mutex_;
    std::deque<std::function<void()>> blocks_;
};

} // namespace quindle
