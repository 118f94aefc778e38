#include "bridge/MainThreadQueue.h"
#include "tests/support/EventLoop.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace quindle {
namespace {

// Both models' server events come over this way: on the owner's thread, in the order posted.
TEST(MainThreadQueue, RunsBlocksFromAnotherThreadOnItsOwnInOrder) {
    MainThreadQueue queue;
    std::vector<int> ran;
    bool elsewhere = false;
    std::thread server([&] {
        for (int i = 0; i < 200; ++i)
            queue.post([&, i] {
                elsewhere |= QThread::currentThread() != queue.thread();
                ran.push_back(i);
            });
    });
    server.join();
    ASSERT_TRUE(test::waitUntil([&] { return ran.size() == 200; })) << ran.size();
    EXPECT_FALSE(elsewhere);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
}

// A block may use the owner: one still waiting when the owner and its queue go never runs.
TEST(MainThreadQueue, DropsWhatWaitsWhenDestroyed) {
    bool ran = false;
    auto queue = std::make_unique<MainThreadQueue>();
    queue->post([&] { ran = true; });
    queue.reset();
    MainThreadQueue later;
    bool laterRan = false;
    later.post([&] { laterRan = true; });
    ASSERT_TRUE(test::waitUntil([&] { return laterRan; }));
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace quindle
