#include "net/Listener.h"
#include "net/WorkQueue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quindle {
namespace {

using namespace std::chrono_literals;

int highestOpenDescriptor() {
    // Starts at the standard error descriptor, which is also the answer if the directory cannot be
    // opened. The entries "." and ".." count as 0 through atoi, so they never raise it.
    int highest = 2;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir))
            highest = std::max(highest, atoi(entry->d_name));
        closedir(dir);
    }
    return highest;
}

// While the process has no descriptor left, a waiting connection cannot be accepted.
// The listener must neither give up nor retry in a busy loop, and must take the
// connection once descriptors are free again.
TEST(Listener, WaitsOutADescriptorShortage) {
    WorkQueue queue("test.listener");
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ListenerState> states;
    int accepted = 0;

    std::shared_ptr<Listener> listener;
    // The listener and its handlers belong to the queue, whichever way the test ends.
    struct CancelOnQueue {
        WorkQueue& queue;
        std::shared_ptr<Listener>& listener;
        // A failed ASSERT returns from the test early, so the clean-up sits in a destructor. It is
        // declared after the mutex, the states and the listener that the handlers capture, and so
        // runs while they still exist.
        ~CancelOnQueue() {
            queue.runSync([&] {
                if (listener) listener->cancel();
                listener.reset();
            });
        }
    } cleanup{queue, listener};
    std::error_code error;
    queue.runSync([&] {
        auto created = Listener::create(queue, "127.0.0.1");
        error = created.error();
        if (!created) return;
        listener = std::move(*created);
        listener->setStateHandler([&](ListenerState state, std::error_code) {
            std::lock_guard lock(mutex);
            states.push_back(state);
            changed.notify_all();
        });
        listener->setNewConnectionHandler([&](std::shared_ptr<Connection> connection) {
            connection->cancel();
            std::lock_guard lock(mutex);
            ++accepted;
            changed.notify_all();
        });
        listener->start();
    });
    ASSERT_TRUE(listener) << error.message();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return !states.empty(); }));
        ASSERT_EQ(states.front(), ListenerState::ready);
    }
    std::uint16_t port = 0;
    queue.runSync([&] { port = listener->port().value_or(0); });
    ASSERT_NE(port, 0);

    int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);

    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit tight = original;
    // The soft limit is one above the highest descriptor allowed: with 9 as the highest open one
    // it becomes 17, and 16 is the last that can be given out. That keeps the filling below short.
    tight.rlim_cur = static_cast<rlim_t>(highestOpenDescriptor()) + 8;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> fillers;
    // dup takes the lowest free number, so this also fills the gaps below the highest descriptor,
    // and ends when none is left.
    for (int fd; (fd = dup(client)) >= 0;)
        fillers.push_back(fd);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the handshake from the listen backlog, and the client's socket exists
    // already, so this needs no new descriptor. The result is only kept here: an ASSERT would
    // leave the test with the limit still tight.
    int connected = connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);

    auto attempts = [&] {
        std::size_t count = 0;
        queue.runSync([&] { count = listener->acceptAttempts(); });
        return count;
    };
    // The shortage lasts this long; a paced retry makes a handful of attempts in it,
    // a busy loop thousands.
    const auto shortage = 400ms;
    std::this_thread::sleep_for(shortage);
    const std::size_t attemptsInShortage = attempts();
    int acceptedInShortage = 0;
    {
        std::lock_guard lock(mutex);
        acceptedInShortage = accepted;
    }

    for (int fd : fillers)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &original);

    ASSERT_FALSE(fillers.empty());
    ASSERT_EQ(connected, 0);
    EXPECT_EQ(acceptedInShortage, 0) << "nothing can be accepted without a free descriptor";
    EXPECT_GE(attemptsInShortage, 1u) << "the waiting connection was never tried";
    // Twelve tries in 400 ms is about one every 33 ms.
    EXPECT_LE(attemptsInShortage, 12u) << "the listener retried accepting without pause";
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return accepted == 1; }));
        // The shortage must not show as a state either: ready stays the only one reported.
        EXPECT_EQ(states, std::vector<ListenerState>{ListenerState::ready});
    }
    close(client);
}

} // namespace
} // namespace quindle
