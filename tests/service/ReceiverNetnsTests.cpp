// The receiver on the address it discovers, inside a network namespace this
// executable makes for itself; no traffic is sent to that address.

#include "share/SharedItem.h"
#include "tests/service/ReceiverHarness.h"
#include "tests/support/IpCommand.h"
#include "transfer/ShareSession.h"

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sched.h>

using namespace quindle;
using test::authorityOf;
using test::ip;
using test::pathOf;
using test::portOf;
using test::settle;
using test::waitUntil;
using namespace std::chrono_literals;

namespace {

// Empty when main got its own network namespace, otherwise the reason it did not. Each test checks
// it first and skips with that text, so no interface is added or removed outside a namespace of
// this process.
std::string namespaceProblem;

// One request to host:port inside the namespace, sent from source when one is given: the
// whole answer, "" when the server closed without one, nothing when the connection was refused.
// Every wait is bounded.
std::optional<std::string> fetch(const std::string& host, std::uint16_t port, const std::string& request,
                                 const std::string& source = {}) {
    // Failing to get a socket gives the same empty optional as a failed connect below; an empty
    // string is kept for a connection that was made but brought no bytes.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    auto at = [](const std::string& text, std::uint16_t p) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(p);
        ::inet_pton(AF_INET, text.c_str(), &address.sin_addr);
        return address;
    };
    // Five seconds for each blocking call. On Linux the send timeout bounds connect as well. A
    // receive that times out returns -1, which ends the read loop with whatever had arrived by
    // then.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // Binding fixes the address the server sees as its peer, which the tests of peers() depend on.
    // Port 0 leaves the choice of source port to the kernel.
    if (!source.empty()) {
        sockaddr_in from = at(source, 0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    }
    sockaddr_in to = at(host, port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    std::string answer;
    // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error,
    // where SIGPIPE would end the whole test program. A short or failed send skips the reading and
    // returns "".
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // The end of the answer is the server closing the connection, not a parsed length. That is
        // why pageRequest asks for "Connection: close": on a connection kept open this loop would
        // sit until the receive timeout.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

// Path and Host both come from the url, so changing just the path of a copied url gives a request
// that is wrong in its token alone.
std::string pageRequest(const QUrl& url) {
    return "GET " + pathOf(url) + " HTTP/1.1\r\nHost: " + authorityOf(url) + "\r\nConnection: close\r\n\r\n";
}

// en0 holds 192.168.77.5 and wl0 10.0.0.5, each one end of a veth pair, as a wired and a
// wireless adapter would.
bool makeTwoAdapters() {
    // The chain stops at the first command that fails and may leave some interfaces behind, so
    // callers run removeTwoAdapters on failure too. The loopback must be up because a new
    // namespace starts with it down, and connections from the namespace to its own addresses
    // travel over it.
    return ip({"link", "add", "en0", "type", "veth", "peer", "name", "en1"}) &&
           ip({"link", "add", "wl0", "type", "veth", "peer", "name", "wl1"}) &&
           ip({"link", "set", "lo", "up"}) && ip({"link", "set", "en0", "up"}) &&
           ip({"link", "set", "wl0", "up"}) && ip({"address", "add", "192.168.77.5/24", "dev", "en0"}) &&
           ip({"address", "add", "10.0.0.5/24", "dev", "wl0"});
}

// Deleting one end of a veth pair removes the other, so en1 and wl1 need no command of their own.
// The results are ignored, since after a partial setup an interface may not be there. All tests
// share one namespace, and leftover names would make the next "link add" fail.
void removeTwoAdapters() {
    ip({"link", "del", "en0"}, true);
    ip({"link", "del", "wl0"}, true);
}

// A share of one small file on host, or null when its server cannot start.
std::unique_ptr<ShareSession> shareNote(const QTemporaryDir& temp, const std::string& host) {
    // The stream is a temporary, so the file is flushed and closed by the end of the next
    // statement, before describeItem looks at it. The caller's temp has to outlive the session,
    // because its destructor deletes the file being shared.
    const std::string path = temp.filePath("note.txt").toStdString();
    std::ofstream(path) << "hello";
    std::vector<SharedItem> items;
    items.push_back(*describeItem(path));
    std::error_code error;
    auto session = ShareSession::start(std::move(items), host, error);
    EXPECT_TRUE(session) << error.message();
    return session;
}

const std::vector<LocalAddress> twoAdapters = {{"192.168.77.5", "en0"}, {"10.0.0.5", "wl0"}};

// Covers the loss of the address being served: the receiver stops without being told to, names the
// lost address in its status and clears its url.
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
    // Frees the name en0, which makeTwoAdapters uses again in the tests below.
    ip({"link", "del", "en0"}, true);
}

TEST(ReceiverInNamespace, StartsByItselfWhenAReachableAddressAppears) {
    if (!namespaceProblem.empty()) GTEST_SKIP() << namespaceProblem;
    // A failed ASSERT and GTEST_SKIP both return from the test at once, so the cleanup sits in a
    // destructor. Being declared before the receiver, it runs after the receiver is destroyed.
    struct Remove {
        ~Remove() {
            for (const char* name : {"docker0", "usb0", "br0"})
                ip({"link", "del", name}, true);
        }
    } remove;
    if (!ip({"link", "set", "lo", "up"}) || !ip({"link", "add", "docker0", "type", "bridge"}) ||
        !ip({"link", "add", "usb0", "type", "veth", "peer", "name", "usbp0"}) ||
        !ip({"link", "add", "br0", "type", "bridge"}))
        GTEST_SKIP() << "cannot create bridges and veth pairs in the namespace";
    const QString noAddress = "未找到局域网 IPv4，请连接 Wi-Fi 后重试";
    QTemporaryDir temp;
    LANReceiver receiver(temp.filePath("Quindle"));
    receiver.start();
    ASSERT_TRUE(waitUntil([&] { return receiver.status() == noAddress; })) << receiver.status().toStdString();

    // Docker's bridge, and an address on an interface that is still down, are nothing to serve on.
    ASSERT_TRUE(ip({"link", "set", "docker0", "up"}));
    ASSERT_TRUE(ip({"address", "add", "172.17.0.1/16", "dev", "docker0"}));
    ASSERT_TRUE(ip({"address", "add", "192.168.42.129/24", "dev", "usb0"}));
    // Nothing happening cannot be waited for, so this allows a wrong start 300 ms to show itself
    // before the checks.
    settle(300ms);
    EXPECT_FALSE(receiver.isRunning());
    EXPECT_EQ(receiver.status(), noAddress);

    // The interface coming up brings its address back without a new one being added.
    ASSERT_TRUE(ip({"link", "set", "usb0", "up"}));
    // start() is not called again here: the call that found no address is still in force, and the
    // link change alone must be enough.
    ASSERT_TRUE(waitUntil([&] { return receiver.isRunning(); })) << receiver.status().toStdString();
    EXPECT_EQ(receiver.url().host(), "192.168.42.129");
    // Kept to compare paths after the restart, as the token is part of the path.
    const QUrl first = receiver.url();

    // Gone, then back: a new start there, with a new token.
    ASSERT_TRUE(ip({"address", "del", "192.168.42.129/24", "dev", "usb0"}));
    ASSERT_TRUE(waitUntil([&] { return !receiver.isRunning(); }));
    EXPECT_EQ(receiver.status(), "网络暂不可用：地址 192.168.42.129 已从本机移除");
    ASSERT_TRUE(ip({"address", "add", "192.168.42.129/24", "dev", "usb0"}));
    ASSERT_TRUE(waitUntil([&] { return receiver.isRunning(); })) << receiver.status().toStdString();
    EXPECT_EQ(receiver.url().host(), "192.168.42.129");
    EXPECT_NE(pathOf(receiver.url()), pathOf(first));
    auto page = fetch("192.168.42.129", portOf(receiver.url()), pageRequest(receiver.url()));
    ASSERT_TRUE(page.has_value());
    EXPECT_NE(page->find("200 OK"), std::string::npos) << *page;

    // A receiver the user stopped stays stopped.
    receiver.stop();
    ASSERT_TRUE(waitUntil([&] { return !receiver.isRunning(); }));
    // usb0 still holds the address served a moment ago and br0 now gains another, yet neither may
    // start the receiver. Losing an address leaves it waiting for the next one; stop() ends that.
    ASSERT_TRUE(ip({"link", "set", "br0", "up"}));
    ASSERT_TRUE(ip({"address", "add", "192.168.1.20/24", "dev", "br0"}));
    settle(300ms);
    EXPECT_FALSE(receiver.isRunning());
    EXPECT_EQ(receiver.status(), "接收已关闭，原二维码已失效");
}

TEST(ReceiverInNamespace, ChoosingAnotherAddressStartsOverThere) {
    if (!namespaceProblem.empty()) GTEST_SKIP() << namespaceProblem;
    if (!makeTwoAdapters()) {
        removeTwoAdapters();
        GTEST_SKIP() << "cannot create veth pairs in the namespace";
    }
    EXPECT_EQ(localIPv4Candidates(), twoAdapters);

    QTemporaryDir temp;
    LANReceiver receiver(temp.filePath("Quindle"));
    receiver.start();
    ASSERT_TRUE(waitUntil([&] { return receiver.isRunning(); })) << receiver.status().toStdString();
    const QUrl first = receiver.url();
    EXPECT_EQ(first.host(), "192.168.77.5");
    EXPECT_EQ(receiver.addresses(), twoAdapters);
    // An assertion rather than an expectation, because the next line indexes the second entry.
    ASSERT_EQ(receiver.addressList().size(), 2);
    EXPECT_EQ(receiver.addressList()[1].toMap()["label"].toString(), "10.0.0.5 · wl0");

    receiver.useAddress("10.0.0.5");
    // Waits for the new host and not for isRunning(), which could still be true from the server on
    // the first address.
    ASSERT_TRUE(waitUntil([&] { return receiver.url().host() == "10.0.0.5"; }));
    const QUrl second = receiver.url();
    EXPECT_TRUE(receiver.isRunning());
    EXPECT_NE(pathOf(second), pathOf(first)) << "a new address needs a new token";
    EXPECT_EQ(fetch("192.168.77.5", portOf(first), pageRequest(first)), std::nullopt)
        << "the old address must refuse connections";
    auto page = fetch("10.0.0.5", portOf(second), pageRequest(second));
    ASSERT_TRUE(page.has_value());
    EXPECT_NE(page->find("200 OK"), std::string::npos) << *page;
    auto oldToken = fetch("10.0.0.5", portOf(second), pageRequest(first));
    ASSERT_TRUE(oldToken.has_value());
    EXPECT_EQ(oldToken->find("200 OK"), std::string::npos) << "the old token must not open the page";

    // The choice holds over a stop and a new start while the address is there.
    receiver.stop();
    ASSERT_TRUE(waitUntil([&] { return !receiver.isRunning(); }));
    receiver.start();
    ASSERT_TRUE(waitUntil([&] { return receiver.isRunning(); }));
    EXPECT_EQ(receiver.url().host(), "10.0.0.5");
    receiver.stop();
    removeTwoAdapters();
}

// The same move for a share. Here the host is passed in at the start, the list of addresses is
// handed over by setAddresses, and useAddress answers directly, so the checks follow it without
// waiting.
TEST(ShareInNamespace, ChoosingAnotherAddressStartsOverThere) {
    if (!namespaceProblem.empty()) GTEST_SKIP() << namespaceProblem;
    if (!makeTwoAdapters()) {
        removeTwoAdapters();
        GTEST_SKIP() << "cannot create veth pairs in the namespace";
    }
    QTemporaryDir temp;
    auto session = shareNote(temp, "192.168.77.5");
    ASSERT_TRUE(session);
    session->setAddresses(localIPv4Candidates());
    EXPECT_EQ(session->addresses().size(), 2);
    const QUrl first(session->address());

    int changes = 0;
    QObject::connect(session.get(), &ShareSession::addressChanged, [&] { ++changes; });
    EXPECT_TRUE(session->useAddress("10.0.0.5"));
    const QUrl second(session->address());
    // Exactly one signal, already delivered when useAddress returns.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(second.host(), "10.0.0.5");
    EXPECT_EQ(session->host(), "10.0.0.5");
    EXPECT_NE(pathOf(second), pathOf(first));
    EXPECT_EQ(fetch("192.168.77.5", portOf(first), pageRequest(first)), std::nullopt);
    auto page = fetch("10.0.0.5", portOf(second), pageRequest(second));
    ASSERT_TRUE(page.has_value());
    EXPECT_NE(page->find("200 OK"), std::string::npos) << *page;

    // An address the computer does not hold leaves the share serving, on its own address.
    EXPECT_FALSE(session->useAddress("192.168.99.9"));
    EXPECT_TRUE(session->isActive());
    EXPECT_EQ(QUrl(session->address()).host(), "10.0.0.5");
    session->finish();
    removeTwoAdapters();
}

TEST(ReceiverInNamespace, PageLoadsFromTwoAddressesShowBothAndARefusalDoesNotCount) {
    if (!namespaceProblem.empty()) GTEST_SKIP() << namespaceProblem;
    if (!makeTwoAdapters() || !ip({"address", "add", "192.168.77.6/24", "dev", "en0"})) {
        removeTwoAdapters();
        GTEST_SKIP() << "cannot create veth pairs in the namespace";
    }
    QTemporaryDir temp;
    LANReceiver receiver(temp.filePath("Quindle"));
    QStringList announced;
    QObject::connect(&receiver, &LANReceiver::peerConnected, [&](const QString& peer) { announced << peer; });
    receiver.start();
    ASSERT_TRUE(waitUntil([&] { return receiver.isRunning(); })) << receiver.status().toStdString();
    const QUrl url = receiver.url();
    QUrl wrongToken = url;
    wrongToken.setPath("/0123456789abcdef0123456789abcdef/");

    auto refused = fetch("192.168.77.5", portOf(url), pageRequest(wrongToken), "192.168.77.6");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->find("200 OK"), std::string::npos);
    for (const char* source : {"10.0.0.5", "192.168.77.5", "10.0.0.5"}) {
        auto page = fetch("192.168.77.5", portOf(url), pageRequest(url), source);
        ASSERT_TRUE(page.has_value());
        EXPECT_NE(page->find("200 OK"), std::string::npos) << source;
    }
    ASSERT_TRUE(waitUntil([&] { return receiver.peers().size() == 2; }));
    // The size is already 2 at this point; the pause lets a late third peer or a repeated
    // announcement arrive before the exact comparison.
    settle();
    EXPECT_EQ(receiver.peers(), (QStringList{"10.0.0.5", "192.168.77.5"}));
    EXPECT_EQ(announced, receiver.peers());
    EXPECT_EQ(receiver.connectedText(), "已连接：10.0.0.5、192.168.77.5");
    EXPECT_EQ(receiver.status(), "等待手机传入 · 文件保存在下载文件夹") << "the status line stays as it was";

    // A new start is a new session.
    receiver.stop();
    ASSERT_TRUE(waitUntil([&] { return !receiver.isRunning(); }));
    receiver.start();
    ASSERT_TRUE(waitUntil([&] { return receiver.isRunning(); }));
    EXPECT_TRUE(receiver.peers().isEmpty());
    EXPECT_EQ(receiver.connectedText(), "");
    receiver.stop();
    removeTwoAdapters();
}

TEST(ShareInNamespace, PageLoadsFromTwoAddressesShowBothAndARefusalDoesNotCount) {
    if (!namespaceProblem.empty()) GTEST_SKIP() << namespaceProblem;
    if (!makeTwoAdapters() || !ip({"address", "add", "192.168.77.6/24", "dev", "en0"})) {
        removeTwoAdapters();
        GTEST_SKIP() << "cannot create veth pairs in the namespace";
    }
    QTemporaryDir temp;
    auto session = shareNote(temp, "192.168.77.5");
    ASSERT_TRUE(session);
    const QUrl url(session->address());
    QUrl wrongToken = url;
    wrongToken.setPath("/0123456789abcdef0123456789abcdef/");

    auto refused = fetch("192.168.77.5", portOf(url), pageRequest(wrongToken), "192.168.77.6");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->find("200 OK"), std::string::npos);
    // The first loads come in the opposite order to the receiver's test, and so does the expected
    // list. value_or("") makes a failed connection fail the search for "200 OK" instead of reading
    // an empty optional.
    for (const char* source : {"192.168.77.5", "10.0.0.5", "10.0.0.5"})
        EXPECT_NE(fetch("192.168.77.5", portOf(url), pageRequest(url), source).value_or("").find("200 OK"),
                  std::string::npos)
            << source;
    ASSERT_TRUE(waitUntil([&] { return session->peers().size() == 2; }));
    settle();
    EXPECT_EQ(session->peers(), (QStringList{"192.168.77.5", "10.0.0.5"}));
    EXPECT_EQ(session->connectedText(), "已连接：192.168.77.5、10.0.0.5");

    // Moving to another address starts a new session there.
    ASSERT_TRUE(session->useAddress("10.0.0.5"));
    EXPECT_TRUE(session->peers().empty());
    session->finish();
    removeTwoAdapters();
}

} // namespace

// A failed unshare is recorded and not fatal: the tests then report themselves as skipped. The
// namespace belongs to this process, so interfaces left by an aborted test vanish with it. The
// application object is created before the tests run because the Qt objects in them need its event
// loop.
int main(int argc, char** argv) {
    // Before any thread exists: with threads around, only the calling thread would move.
    if (unshare(CLONE_NEWNET) != 0)
        namespaceProblem =
            std::string("cannot make a network namespace (needs root): ") + std::strerror(errno);
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return quindle::test::runAllTests();
}
