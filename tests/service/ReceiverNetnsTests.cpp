// The receiver on the address it discovers, inside a network namespace this
// executable makes for itself; no traffic is sent to that address.

#include "tests/service/ReceiverHarness.h"
#include "tests/support/IpCommand.h"

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sched.h>

using namespace quindle;
using test::ip;
using test::waitUntil;

namespace {

std::string namespaceProblem;

TEST(ReceiverInNamespace, ServesTheDiscoveredAddressAndStopsWhenItGoes) {
    if (!namespaceProblem.empty()) GTEST_SKIP() << namespaceProblem;
    if (!ip({"link", "add", "en0", "type", "veth", "peer", "name", "en1"}))
        GTEST_SKIP() << "cannot create a veth pair in the namespace";
    ASSERT_TRUE(ip({"link", "set", "en0", "up"}));
    ASSERT_TRUE(ip({"address", "add", "192.168.77.5/24", "dev", "en0"}));

    QTemporaryDir temp;
    LANReceiver receiver(temp.filePath("Quindle"));
    receiver.start();
    ASSERT_TRUE(waitUntil([&] { return receiver.isRunning(); })) << receiver.status().toStdString();
    EXPECT_EQ(receiver.url().host(), "192.168.77.5");

    ASSERT_TRUE(ip({"address", "del", "192.168.77.5/24", "dev", "en0"}));
    ASSERT_TRUE(waitUntil([&] { return !receiver.isRunning(); }));
    EXPECT_EQ(receiver.status(), "网络暂不可用：地址 192.168.77.5 已从本机移除");
    EXPECT_TRUE(receiver.url().isEmpty());

    // With no address left, a new start finds nothing.
    receiver.start();
    ASSERT_TRUE(waitUntil([&] { return receiver.status() == "未找到局域网 IPv4，请连接 Wi-Fi 后重试"; }));
    ip({"link", "del", "en0"}, true);
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread exists: with threads around, only the calling thread would move.
    if (unshare(CLONE_NEWNET) != 0)
        namespaceProblem = std::string("cannot make a network namespace (needs root): ") + std::strerror(errno);
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
