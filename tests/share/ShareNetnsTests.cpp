// The download server of a share on a private address inside a network namespace this
// executable makes for itself: when the address goes away the share ends by itself.
// No traffic is sent to that address.

#include "share/DownloadServer.h"
#include "share/SharedItem.h"
#include "tests/support/IpCommand.h"
#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>

using namespace quindle;
using namespace std::chrono_literals;
using test::ip;

namespace {

std::string namespaceProblem;

TEST(ShareInNamespace, EndsWhenItsAddressGoesAway) {
    if (!namespaceProblem.empty()) GTEST_SKIP() << namespaceProblem;
    if (!ip({"link", "add", "en0", "type", "veth", "peer", "name", "en1"}))
        GTEST_SKIP() << "cannot create a veth pair in the namespace";
    ASSERT_TRUE(ip({"link", "set", "en0", "up"}));
    ASSERT_TRUE(ip({"address", "add", "192.168.78.5/24", "dev", "en0"}));

    char folder[] = "/tmp/quindle-share-netns-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/a.txt";
    std::ofstream(file) << "a";
    auto item = describeItem(file);
    ASSERT_TRUE(item);

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::error_code> stopped;
    DownloadServer server({*item}, 30s);
    DownloadServer::Events events;
    events.stopped = [&](std::error_code error) {
        std::lock_guard lock(mutex);
        stopped = error;
        changed.notify_all();
    };
    auto started = server.start("192.168.78.5", events);
    ASSERT_TRUE(std::holds_alternative<std::string>(started)) << std::get<std::error_code>(started).message();
    EXPECT_TRUE(std::get<std::string>(started).starts_with("http://192.168.78.5:"));

    ASSERT_TRUE(ip({"address", "del", "192.168.78.5/24", "dev", "en0"}));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return stopped.has_value(); }))
            << "the share went on without its address";
        EXPECT_TRUE(*stopped) << "the end carries the reason";
    }
    server.stop();
    ::unlink(file.c_str());
    ::rmdir(folder);
    ip({"link", "del", "en0"}, true);
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread exists: with threads around, only the calling thread would move.
    if (unshare(CLONE_NEWNET) != 0)
        namespaceProblem =
            std::string("cannot make a network namespace (needs root or CAP_SYS_ADMIN): ") + std::strerror(errno);
    testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
