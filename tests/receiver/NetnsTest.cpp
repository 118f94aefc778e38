// Address discovery and the address watch against a real kernel, inside a network
// namespace this executable makes for itself: its interfaces and addresses exist
// nowhere else, and no traffic is sent to them.

#include "net/AddressWatcher.h"
#include "net/Listener.h"
#include "net/LocalAddress.h"
#include "net/WorkQueue.h"
#include "tests/support/IpCommand.h"

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quindle {
namespace {

using namespace std::chrono_literals;
using test::ip;

std::string namespaceProblem;

const std::string address = "192.168.77.5";

// Collects what handlers report on the work queue.
template <typename Event> class Events {
public:
    void add(Event event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    bool waitForCount(std::size_t count, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return events_.size() >= count; });
    }
    std::vector<Event> snapshot() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

using StateEvents = Events<std::pair<ListenerState, std::error_code>>;

// en0 (one end of a veth pair, up) holds a private address, as a wired interface would.
class Namespace : public testing::Test {
protected:
    void SetUp() override {
        if (!namespaceProblem.empty()) GTEST_SKIP() << namespaceProblem;
        if (!ip({"link", "add", "en0", "type", "veth", "peer", "name", "en1"}))
            GTEST_SKIP()
                << "cannot create a veth pair in the namespace (ip from iproute2 and veth support needed)";
        ASSERT_TRUE(ip({"link", "set", "lo", "up"}));
        ASSERT_TRUE(ip({"link", "set", "en0", "up"}));
        ASSERT_TRUE(ip({"address", "add", address + "/24", "dev", "en0"}));
    }
    void TearDown() override {
        // Deleting en0 takes its peer along; some tests have deleted it already.
        if (namespaceProblem.empty()) ip({"link", "del", "en0"}, true);
    }

    // A listener on host whose states land in events; made and started on the queue.
    std::shared_ptr<Listener> startListener(const std::string& host, StateEvents& events) {
        std::shared_ptr<Listener> listener;
        queue_.runSync([&] {
            auto created = Listener::create(queue_, host);
            EXPECT_TRUE(created) << created.error().message();
            if (!created) return;
            listener = std::move(*created);
            listener->setStateHandler([&events](ListenerState state, std::error_code error) {
                events.add({state, error});
            });
            listener->start();
        });
        return listener;
    }

    void cancelOnQueue(std::shared_ptr<Listener>& listener) {
        queue_.runSync([&] {
            if (listener) listener->cancel();
            listener.reset();
        });
    }

    WorkQueue queue_{"test.netns"};
};

TEST_F(Namespace, DiscoveryFindsTheAddressOfEn0AndNothingOnceItIsGone) {
    // The peer end is up too and holds an address from a range that sorts no earlier;
    // lo holds 127.0.0.1 and must never be chosen.
    ASSERT_TRUE(ip({"link", "set", "en1", "up"}));
    ASSERT_TRUE(ip({"address", "add", "10.77.0.1/24", "dev", "en1"}));
    EXPECT_EQ(localIPv4(), address);

    ASSERT_TRUE(ip({"address", "del", address + "/24", "dev", "en0"}));
    EXPECT_EQ(localIPv4(), "10.77.0.1");

    ASSERT_TRUE(ip({"link", "set", "en1", "down"}));
    EXPECT_EQ(localIPv4(), std::nullopt);
}

// A bridge, USB tethering, Docker's bridge and a WireGuard tunnel beside en0, as on a
// computer that runs containers; veth ends stand in where the real driver is not needed.
TEST_F(Namespace, DiscoveryRanksEveryReachableAdapterAndFollowsTheDefaultRoute) {
    struct Remove {
        ~Remove() {
            for (const char* name : {"br0", "usb0", "docker0", "wg0"})
                ip({"link", "del", name}, true);
        }
    } remove;
    const bool made = ip({"link", "add", "br0", "type", "bridge"}) &&
                      ip({"link", "add", "docker0", "type", "bridge"}) &&
                      ip({"link", "add", "usb0", "type", "veth", "peer", "name", "usbp0"}) &&
                      ip({"link", "add", "wg0", "type", "veth", "peer", "name", "wgp0"});
    if (!made) GTEST_SKIP() << "cannot create bridges and veth pairs in the namespace";
    for (const auto& [name, cidr] :
         std::vector<std::pair<std::string, std::string>>{{"br0", "192.168.1.20/24"},
                                                          {"usb0", "192.168.42.129/24"},
                                                          {"docker0", "172.17.0.1/16"},
                                                          {"wg0", "10.8.0.2/24"}}) {
        ASSERT_TRUE(ip({"link", "set", name, "up"}));
        ASSERT_TRUE(ip({"address", "add", cidr, "dev", name}));
    }
    const LocalAddress br0{"192.168.1.20", "br0"}, en0{address, "en0"}, usb0{"192.168.42.129", "usb0"},
        wg0{"10.8.0.2", "wg0"};

    // No default route: natural order, the tunnel last, Docker's bridge nowhere.
    EXPECT_EQ(localIPv4Candidates(), (std::vector<LocalAddress>{br0, en0, usb0, wg0}));

    ASSERT_TRUE(ip({"route", "add", "default", "via", "192.168.42.1", "dev", "usb0", "metric", "600"}));
    EXPECT_EQ(localIPv4Candidates(), (std::vector<LocalAddress>{usb0, br0, en0, wg0}));
    EXPECT_EQ(localIPv4(), usb0.address);

    // A second default route with a lower metric is the one the system uses.
    ASSERT_TRUE(ip({"route", "add", "default", "via", "192.168.77.1", "dev", "en0", "metric", "100"}));
    EXPECT_EQ(localIPv4Candidates(), (std::vector<LocalAddress>{en0, br0, usb0, wg0}));

    // A full tunnel's default route leaves the tunnel last all the same.
    ASSERT_TRUE(ip({"route", "add", "default", "dev", "wg0", "metric", "50"}));
    EXPECT_EQ(localIPv4Candidates(), (std::vector<LocalAddress>{br0, en0, usb0, wg0}));
}

class Removal : public Namespace, public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(Removal, ListenerReportsWaitingOnceItsAddressIsGone) {
    ASSERT_EQ(localIPv4(), address);
    StateEvents events;
    auto listener = startListener(address, events);
    ASSERT_TRUE(listener);
    ASSERT_TRUE(events.waitForCount(1));
    ASSERT_EQ(events.snapshot()[0].first, ListenerState::ready);

    // Other addresses coming and going, on the same interface or elsewhere, are no concern.
    ASSERT_TRUE(ip({"address", "add", "192.168.77.6/24", "dev", "en0"}));
    ASSERT_TRUE(ip({"address", "del", "192.168.77.6/24", "dev", "en0"}));
    ASSERT_TRUE(ip({"address", "add", "10.77.0.1/24", "dev", "en1"}));
    ASSERT_TRUE(ip({"address", "del", "10.77.0.1/24", "dev", "en1"}));
    EXPECT_FALSE(events.waitForCount(2, 300ms)) << "waiting reported for another address";

    ASSERT_TRUE(ip(GetParam()));
    ASSERT_TRUE(events.waitForCount(2)) << "no state reported after the address went away";
    auto [state, error] = events.snapshot()[1];
    EXPECT_EQ(state, ListenerState::waiting);
    EXPECT_TRUE(error);
    EXPECT_EQ(&error.category(), &addressCategory());
    EXPECT_NE(error.message().find(address), std::string::npos) << error.message();
    cancelOnQueue(listener);
}

INSTANTIATE_TEST_SUITE_P(
    Namespace, Removal,
    testing::Values(std::vector<std::string>{"address", "del", address + "/24", "dev", "en0"},
                    std::vector<std::string>{"link", "del", "en0"}),
    [](const auto& info) { return info.param[0] == "address" ? "AddressDeleted" : "LinkDeleted"; });

TEST_F(Namespace, NothingIsReportedAfterCancelOrDestruction) {
    // The listener and the watcher left running see the removal, so the silence of the
    // cancelled and destroyed ones means something.
    StateEvents liveStates, cancelledStates;
    auto live = startListener(address, liveStates);
    auto cancelled = startListener(address, cancelledStates);
    ASSERT_TRUE(live && cancelled);
    ASSERT_TRUE(liveStates.waitForCount(1));
    ASSERT_TRUE(cancelledStates.waitForCount(1));
    cancelOnQueue(cancelled);

    const auto watched = asio::ip::make_address_v4(address);
    Events<std::error_code> liveGone, cancelledGone, destroyedGone;
    std::unique_ptr<AddressWatcher> liveWatcher, cancelledWatcher, destroyedWatcher;
    queue_.runSync([&] {
        for (auto* watcher : {&liveWatcher, &cancelledWatcher, &destroyedWatcher}) {
            auto created = AddressWatcher::create(queue_, watched);
            if (!created) return;
            *watcher = std::move(*created);
        }
        liveWatcher->start([&](std::error_code error) { liveGone.add(error); });
        cancelledWatcher->start([&](std::error_code error) { cancelledGone.add(error); });
        destroyedWatcher->start([&](std::error_code error) { destroyedGone.add(error); });
    });
    ASSERT_TRUE(liveWatcher && cancelledWatcher && destroyedWatcher);
    queue_.runSync([&] {
        cancelledWatcher->cancel();
        destroyedWatcher.reset();
    });

    ASSERT_TRUE(ip({"address", "del", address + "/24", "dev", "en0"}));
    ASSERT_TRUE(liveGone.waitForCount(1));
    ASSERT_TRUE(liveStates.waitForCount(2));
    EXPECT_EQ(liveStates.snapshot()[1].first, ListenerState::waiting);

    // The same address again, and gone again: a watch reports once. A fresh watch sees the
    // second removal; the kernel hands it to every subscriber at once, so when the fresh one has
    // told and the queue has gone round once more, the others have had it too.
    Events<std::error_code> probeGone;
    std::unique_ptr<AddressWatcher> probe;
    queue_.runSync([&] {
        auto created = AddressWatcher::create(queue_, watched);
        if (!created) return;
        probe = std::move(*created);
        probe->start([&](std::error_code error) { probeGone.add(error); });
    });
    ASSERT_TRUE(probe);
    ASSERT_TRUE(ip({"address", "add", address + "/24", "dev", "en0"}));
    ASSERT_TRUE(ip({"address", "del", address + "/24", "dev", "en0"}));
    ASSERT_TRUE(probeGone.waitForCount(1));
    queue_.runSync([&] { probe.reset(); });
    EXPECT_EQ(liveGone.snapshot().size(), 1u);
    EXPECT_EQ(cancelledGone.snapshot().size(), 0u);
    EXPECT_EQ(destroyedGone.snapshot().size(), 0u);
    EXPECT_EQ(cancelledStates.snapshot().size(), 1u) << "a cancelled listener reported a state";
    queue_.runSync([&] {
        liveWatcher.reset();
        cancelledWatcher.reset();
    });
    cancelOnQueue(live);
}

TEST_F(Namespace, ListenerOnLoopbackIsUntouchedByOtherRemovals) {
    StateEvents events;
    auto listener = startListener("127.0.0.1", events);
    ASSERT_TRUE(listener);
    ASSERT_TRUE(events.waitForCount(1));
    ASSERT_TRUE(ip({"link", "del", "en0"}));
    EXPECT_FALSE(events.waitForCount(2, 300ms));
    cancelOnQueue(listener);
}

} // namespace
} // namespace quindle

int main(int argc, char** argv) {
    // Before any thread exists: with threads around, only the calling thread would move.
    if (unshare(CLONE_NEWNET) != 0)
        quindle::namespaceProblem =
            std::string("cannot make a network namespace (needs root or CAP_SYS_ADMIN): ") +
            std::strerror(errno);
    testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
