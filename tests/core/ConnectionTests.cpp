#include "http/Limits.h"
#include "http/Response.h"
#include "net/WorkQueue.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/UploadServer.h"
#include "upload/UploadPage.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

using namespace quindle;
using namespace std::chrono_literals;
using test::LoopbackClient;
using test::UploadServer;

namespace {

const std::string headTooLarge = buildResponse(431, "请求头过大");

std::string pageAnswer() {
    return buildResponse(200, uploadPage(), true);
}

std::string pageHead(const UploadServer& server) {
    return "GET " + server.prefix() + " HTTP/1.1\r\nHost: " + server.authority() + "\r\n\r\n";
}

// A valid page request of exactly `total` bytes, terminator included.
std::string headOfSize(const UploadServer& server, std::size_t total) {
    std::string head = "GET " + server.prefix() + " HTTP/1.1\r\nHost: " + server.authority() + "\r\nX-Fill: ";
    // The 4 is the closing blank line added below. If the head so far is 120 bytes and total is
    // 16384, the fill is 16260. A total smaller than the head plus 4 would wrap around, so callers
    // must ask for enough.
    head.append(total - head.size() - 4, 'a');
    return head + "\r\n\r\n";
}

} // namespace

TEST(Connection, HeadLimitIsCountedWithItsTerminator) {
    UploadServer server;
    struct Case {
        const char* label;
        std::string bytes;
        std::string answer;
    };
    const Case cases[] = {
        {"terminator ends at byte 16384", headOfSize(server, 16384), pageAnswer()},
        {"terminator ends at byte 16385", headOfSize(server, 16385), headTooLarge},
        {"terminator ends far beyond", headOfSize(server, 20000), headTooLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::exchange(server.port(), c.bytes), c.answer) << c.label;
}

TEST(Connection, UnterminatedHeadWaitsUntilOneByteTooMany) {
    UploadServer server;
    LoopbackClient client(server.port(), 2s);
    // Exactly the limit, with no blank line in it: the server has nothing to answer yet and no
    // reason to refuse.
    ASSERT_TRUE(client.send(std::string(16384, 'a')));
    // Nothing may come back while the head can still end in time: neither an answer nor
    // a close within a window far longer than reading 16 KiB takes.
    EXPECT_TRUE(client.quietFor(500ms));
    // A zero wait only looks at what has been recorded so far, confirming from the server's side
    // that the connection is still open.
    EXPECT_TRUE(server.waitForEnds(1, 0ms).empty());
    // Byte 16385 settles it, since no terminator could now fit within the limit.
    ASSERT_TRUE(client.send("a"));
    EXPECT_EQ(client.readAll(), headTooLarge);
}

TEST(Connection, HeadSentOneByteAtATimeIsGatheredOnlyWhenItIsWholeWithinOneIdlePeriod) {
    UploadServer server("/nonexistent", 1s);
    const std::string head = pageHead(server);
    {
        LoopbackClient client(server.port());
        // Without this the kernel may join small writes into one segment, and the server would not
        // see the head in single bytes.
        client.setNoDelay();
        for (char byte : head)
            ASSERT_TRUE(client.send(std::string_view(&byte, 1)));
        EXPECT_EQ(client.readAll(), pageAnswer());
    }
    {
        // Gaps of 150 ms, never an idle period in a row, but well past one in total: bytes that
        // trickle in keep no place, so the head never completes.
        LoopbackClient client(server.port(), 5s);
        client.setNoDelay();
        // A pause follows every sixth byte, starting with the first. A head of 74 bytes would
        // pause 13 times, 1.95 s against the 1 s period. A failed send ends the loop early,
        // because the server may close while bytes are still going out.
        for (std::size_t i = 0; i < head.size() && client.send(head.substr(i, 1)); ++i)
            if (i % 6 == 0) std::this_thread::sleep_for(150ms);
        EXPECT_EQ(client.readAll(), "");
        EXPECT_TRUE(client.closedByPeer());
    }
}

TEST(Connection, AQuietClientIsClosedOneIdleTimeoutAfterItCameWithoutAnAnswer) {
    // Bytes of a head sent 100 ms apart move no deadline: the head's time counts from the start.
    struct Case {
        const char* label;
        int bytes;
    };
    const Case cases[] = {{"silent from the start", 0}, {"three bytes, then silent", 3}};
    for (const auto& c : cases) {
        UploadServer server("/nonexistent", 300ms);
        // Taken before connecting, so the measured time covers the server's whole wait.
        auto started = std::chrono::steady_clock::now();
        LoopbackClient client(server.port(), 5s);
        // The three bytes leave at about 0, 100 and 200 ms, inside the 300 ms timeout.
        for (int i = 0; i < c.bytes; ++i) {
            if (i > 0) std::this_thread::sleep_for(100ms);
            ASSERT_TRUE(client.send("G")) << c.label;
        }
        EXPECT_EQ(client.readAll(), "") << c.label;
        EXPECT_TRUE(client.closedByPeer()) << c.label;
        // Only the lower bound is checked, with 50 ms of slack under the timeout; it catches a
        // server that hangs up too early.
        EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms) << c.label;
        auto ends = server.waitForEnds(1);
        ASSERT_EQ(ends.size(), 1u) << c.label;
        // The end is reported, but with neither a stored file nor a failure: a client that never
        // finished its head is not an error to show.
        EXPECT_FALSE(ends[0].file) << c.label;
        EXPECT_FALSE(ends[0].failure) << c.label;
    }
}

// A connection without a place has a short time for its first byte and a little longer for
// its whole head, however long the server's idle period: a browser's spare connection, or a
// peer without the token, is let go long before a request's idle time would end it.
TEST(Connection, WithoutAPlaceTheFirstByteAndTheWholeHeadHaveShortDeadlines) {
    UploadServer server;
    static_assert(limits::firstByteTimeout < limits::headTimeout &&
                  limits::headTimeout < limits::idleTimeout);
    struct Case {
        const char* label;
        std::string sent;
        std::chrono::seconds deadline;
    };
    const Case cases[] = {
        {"silent", "", limits::firstByteTimeout},
        {"part of a head", pageHead(server).substr(0, 20), limits::headTimeout},
    };
    // Both at once, so the test waits out the longer deadline only once.
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    const auto started = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        clients.push_back(std::make_unique<LoopbackClient>(server.port(), limits::headTimeout + 10s));
        if (!c.sent.empty()) {
            ASSERT_TRUE(clients.back()->send(c.sent)) << c.label;
        }
    }
    std::vector<std::thread> readers;
    std::vector<std::chrono::steady_clock::duration> closedAfter(std::size(cases));
    for (std::size_t i = 0; i < clients.size(); ++i)
        readers.emplace_back([&, i] {
            EXPECT_EQ(clients[i]->readAll(), "") << cases[i].label;
            EXPECT_TRUE(clients[i]->closedByPeer()) << cases[i].label;
            closedAfter[i] = std::chrono::steady_clock::now() - started;
        });
    for (auto& reader : readers)
        reader.join();
    for (std::size_t i = 0; i < clients.size(); ++i) {
        EXPECT_GE(closedAfter[i], cases[i].deadline - 250ms) << cases[i].label;
        EXPECT_LT(closedAfter[i], cases[i].deadline + 5s) << cases[i].label;
    }
}

TEST(Connection, PeerClosingMidHeadEndsSilently) {
    UploadServer server;
    {
        LoopbackClient client(server.port());
        ASSERT_TRUE(client.send("GET / HTTP/1.1\r\nHo"));
        // Closes only the sending half, so the client can still read and prove that no answer
        // came.
        client.shutdownSend();
        EXPECT_EQ(client.readAll(), "");
    }
    {
        LoopbackClient client(server.port());
        ASSERT_TRUE(client.send("GET / HTTP/1.1\r\nHo"));
        // The abrupt way to leave; nothing can be read afterwards, so only the count of ends below
        // vouches for this case.
        client.reset();
    }
    EXPECT_EQ(server.waitForEnds(2).size(), 2u);
}

TEST(Connection, CancelActsOnceAndRespondAnswersAtMostOnce) {
    UploadServer server;
    {
        LoopbackClient client(server.port());
        auto connection = server.waitForConnection();
        ASSERT_TRUE(connection);
        // All three calls run in one piece of queue work, so no other work on that queue comes
        // between them.
        server.queue().runSync([&] {
            connection->cancel();
            connection->cancel();
            connection->respond(400, "late");
        });
        EXPECT_EQ(client.readAll(), "");
        EXPECT_EQ(server.waitForEnds(1).size(), 1u);
    }
    {
        LoopbackClient client(server.port());
        std::shared_ptr<UploadConnection> connection;
        // The server may still hand out the first, finished connection, so this asks again until a
        // live one appears, pausing 10 ms each time and giving up after 100 tries.
        for (int i = 0; i < 100 && (!connection || connection->isDone()); ++i) {
            connection = server.waitForConnection();
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(connection && !connection->isDone());
        server.queue().runSync([&] {
            connection->respond(400, "first");
            connection->respond(500, "second");
        });
        EXPECT_EQ(client.readAll(), buildResponse(400, "first"));
    }
    // Gives a wrongly repeated end time to be recorded before the exact count is checked.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.waitForEnds(2).size(), 2u);
}

// A file sent to a peer that has gone (sendfile cannot ask for MSG_NOSIGNAL) fails with EPIPE
// on the work queue instead of ending the process with SIGPIPE.
TEST(Connection, WritingToAGonePeerOnTheWorkQueueFailsWithoutASignal) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    quindle::WorkQueue queue("test.pipe");
    ssize_t written = 0;
    int error = 0;
    queue.runSync([&] {
        written = ::write(pair[0], "x", 1);
        // errno belongs to the thread that made the call, so it is copied here before leaving the
        // queue's work.
        error = errno;
    });
    ::close(pair[0]);
    EXPECT_EQ(written, -1);
    EXPECT_EQ(error, EPIPE);
}
