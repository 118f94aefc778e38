// What the upload server and the download server do alike, from one table over both over real
// loopback sockets: who gets one of the four places and when, answers that reach a client still
// sending, and how long either reads after its answer.

#include "http/Limits.h"
#include "http/Messages.h"
#include "http/Response.h"
#include "net/TcpConnection.h"
#include "share/DownloadPage.h"
#include "share/DownloadServer.h"
#include "share/SharedItem.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/Requests.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/UploadServer.h"
#include "upload/TemporaryFile.h"
#include "upload/UploadMessages.h"
#include "upload/UploadPage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace quindle;
using namespace std::chrono_literals;
using test::LoopbackClient;

namespace {

namespace fs = std::filesystem;

// What a client must get: the whole answer byte for byte where its headers are fixed, else its
// status line and a body exactly as long as its Content-Length says.
struct Expected {
    std::string statusLine;
    std::string body;
    std::string whole;
};

Expected exactly(std::string answer) {
    const std::size_t line = answer.find("\r\n");
    const std::size_t end = answer.find("\r\n\r\n");
    return {answer.substr(0, line), answer.substr(end + 4), answer};
}

::testing::AssertionResult matches(const std::string& got, const Expected& expected) {
    if (!expected.whole.empty()) {
        if (got == expected.whole) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "answer " << got.substr(0, 200);
    }
    const std::size_t end = got.find("\r\n\r\n");
    if (got.substr(0, got.find("\r\n")) != expected.statusLine || end == std::string::npos)
        return ::testing::AssertionFailure() << "answer " << got.substr(0, 200);
    const std::string lengthField = "\r\nContent-Length: " + std::to_string(expected.body.size()) + "\r\n";
    if (got.substr(0, end + 2).find(lengthField) == std::string::npos || got.substr(end + 4) != expected.body)
        return ::testing::AssertionFailure() << "the answer's body is not whole: " << got.size() << " bytes";
    return ::testing::AssertionSuccess();
}

// A head the server answers at once, before the body it announces, and that answer.
struct EarlyAnswer {
    std::string label;
    // The head for a body of the given size.
    std::function<std::string(std::size_t)> head;
    Expected answer;
};

// One running server as the tests see it.
class Server {
public:
    virtual ~Server() = default;
    std::uint16_t port() const { return port_; }
    const std::string& authority() const { return authority_; }
    const std::string& prefix() const { return prefix_; }
    std::string head(std::string_view target, std::optional<std::size_t> length = std::nullopt) const {
        return test::requestHead("GET", authority_, prefix_, target, length);
    }

    // A request the server serves for real, and its answer; the page, and its answer.
    std::string request;
    Expected answer;
    std::string page;
    Expected pageAnswer;
    // A request that takes a place and keeps it while its client neither sends nor reads on, and
    // whether the server holds all four such.
    std::string holding;
    std::function<bool(const test::FullTable&)> held;
    std::vector<EarlyAnswer> early;

protected:
    void addressed(std::uint16_t port, std::string prefix) {
        port_ = port;
        authority_ = "127.0.0.1:" + std::to_string(port);
        prefix_ = std::move(prefix);
    }

private:
    std::uint16_t port_ = 0;
    std::string authority_;
    std::string prefix_;
};

class Upload final : public Server {
public:
    explicit Upload(std::chrono::steady_clock::duration idle)
        : folder_(test::makeScratchFolder("quindle-both", fs::temp_directory_path())),
          server_(folder_.string(), idle) {
        addressed(server_.port(), server_.prefix());
        const std::string body = test::noise(1000);
        request = post("upload?name=real.bin", body.size()) + body;
        answer = exactly(buildResponse(201, "已保存：real.bin"));
        page = head("");
        pageAnswer = exactly(buildResponse(200, uploadPage(), true));
        holding = post("upload?name=held.bin", 1000) + std::string(10, 'h');
        held = [this](const test::FullTable&) {
            std::size_t temporary = 0;
            for (const auto& name : test::entryNames(folder_))
                temporary += name.starts_with(temporaryPrefix) ? 1 : 0;
            return temporary == 4;
        };
        early = {
            {"refused name", [this](std::size_t size) { return post("upload?name=a%3Ab.txt", size); },
             exactly(buildResponse(400, messages::badFileName))},
            {"over the size limit", [this](std::size_t) { return post("upload?name=big.bin", 2147483649); },
             exactly(buildResponse(413, "单个文件不能超过 2 GB"))},
            {"another token",
             [this](std::size_t size) {
                 return test::requestHead("POST", authority(), "/00000000000000000000000000000000/",
                                          "upload?name=a.txt", size);
             },
             exactly(buildResponse(403, messages::linkInvalid))},
        };
    }
    ~Upload() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

private:
    std::string post(std::string_view target, std::size_t length) const {
        return test::requestHead("POST", authority(), prefix(), target, length);
    }

    fs::path folder_;
    test::UploadServer server_;
};

class Download final : public Server {
public:
    explicit Download(std::chrono::steady_clock::duration idle) {
        char pattern[] = "/tmp/quindle-both-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        // Far more than a socket's buffers hold, so a download no one reads stays unfinished.
        const std::string data = test::noise(12000000);
        std::ofstream(folder_ / "f.bin", std::ios::binary) << data;
        const std::vector<SharedItem> items{*describeItem((folder_ / "f.bin").string())};
        server_ = std::make_unique<DownloadServer>(items, idle);
        auto started = server_->start("127.0.0.1", {});
        if (const auto* address = std::get_if<std::string>(&started)) {
            const std::string rest = address->substr(std::string("http://127.0.0.1:").size());
            addressed(static_cast<std::uint16_t>(std::stoi(rest)), rest.substr(rest.find('/')));
        }
        request = head("files/0/f.bin");
        answer = {"HTTP/1.1 200 OK", data, ""};
        page = head("");
        pageAnswer = exactly(buildResponse(200, downloadPage(items), true));
        holding = request;
        held = [](const test::FullTable& table) {
            for (const auto& holder : table.holders)
                if (holder->quietFor(0ms)) return false;
            return true;
        };
        early = {
            {"the page with a body", [this](std::size_t size) { return head("", size); },
             exactly(buildResponse(400, messages::pageWithBody))},
            {"a file, with bytes after the request", [this](std::size_t) { return request; }, answer},
        };
    }
    ~Download() override {
        server_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

private:
    fs::path folder_;
    std::unique_ptr<DownloadServer> server_;
};

struct Kind {
    const char* name;
    std::unique_ptr<Server> (*make)(std::chrono::steady_clock::duration idle);
};

const Kind kinds[] = {
    {"upload",
     [](std::chrono::steady_clock::duration idle) -> std::unique_ptr<Server> {
         return std::make_unique<Upload>(idle);
     }},
    {"download",
     [](std::chrono::steady_clock::duration idle) -> std::unique_ptr<Server> {
         return std::make_unique<Download>(idle);
     }},
};

// Names the server in a failure's message.
void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

class BothServers : public ::testing::TestWithParam<Kind> {
protected:
    void start(std::chrono::steady_clock::duration idle = limits::idleTimeout) {
        server = GetParam().make(idle);
        ASSERT_NE(server->port(), 0);
    }

    std::unique_ptr<Server> server;
};

// Well before any deadline of a connection without a place could free one.
constexpr auto promptly =
    std::chrono::duration_cast<std::chrono::milliseconds>(limits::firstByteTimeout) - 1s;

} // namespace

// Two hundred connections that never finish a head, half of them silent and half part-way
// through one, as anyone on the network can open without the token: a real request that comes
// after them is served at once, not after their deadlines.
TEST_P(BothServers, ConnectionsWithoutAWholeHeadNeverKeepARealRequestWaiting) {
    start();
    const std::string partial = server->head("").substr(0, 20);
    std::vector<std::unique_ptr<LoopbackClient>> pending;
    for (int i = 0; i < 200; ++i) {
        pending.push_back(std::make_unique<LoopbackClient>(server->port(), 20s));
        ASSERT_TRUE(pending.back()->connected()) << i;
        if (i % 2 == 1) {
            ASSERT_TRUE(pending.back()->send(partial)) << i;
        }
    }
    LoopbackClient real(server->port(), promptly);
    ASSERT_TRUE(real.send(server->request));
    EXPECT_TRUE(matches(real.readAll(), server->answer));
}

// The room for connections without a place holds limits::maxPendingConnections; one more drops
// the oldest of them, whether it was silent or part-way through its head, and only that one.
TEST_P(BothServers, AFullRoomDropsTheOldestConnectionWithoutAPlace) {
    start();
    const std::string partial = server->head("").substr(0, 20);
    std::vector<std::unique_ptr<LoopbackClient>> pending;
    auto open = [&] {
        pending.push_back(std::make_unique<LoopbackClient>(server->port(), promptly));
        if (pending.size() % 2 == 0) pending.back()->send(partial);
        return pending.back()->connected();
    };
    for (std::size_t i = 0; i < limits::maxPendingConnections; ++i)
        ASSERT_TRUE(open()) << i;
    for (std::size_t dropped = 0; dropped < 2; ++dropped) {
        SCOPED_TRACE("drop " + std::to_string(dropped + 1));
        ASSERT_TRUE(open());
        EXPECT_EQ(pending[dropped]->readAll(), "");
        EXPECT_TRUE(pending[dropped]->closedByPeer());
        for (std::size_t i = dropped + 1; i < pending.size(); ++i)
            EXPECT_TRUE(pending[i]->quietFor(0ms)) << "connection " << i << " went too";
    }
}

// Four requests with the token hold the four places. A fifth waits, connected and unanswered,
// until one of them ends; a request with another token never takes a place, so it is answered at
// once meanwhile.
TEST_P(BothServers, AFifthRequestWaitsForAPlaceAndAnotherTokenNeverTakesOne) {
    start();
    auto table = test::fillConnectionTable(server->port(), server->holding, server->request, server->held);
    ASSERT_EQ(table.problem, "");
    EXPECT_TRUE(table.waiting->quietFor(300ms));
    LoopbackClient stranger(server->port(), promptly);
    ASSERT_TRUE(stranger.send(test::requestHead("GET", server->authority(),
                                                "/00000000000000000000000000000000/", "", std::nullopt)));
    EXPECT_EQ(stranger.readAll(), buildResponse(403, messages::linkInvalid));
    EXPECT_TRUE(table.waiting->quietFor(0ms));
    table.holders.front()->reset();
    EXPECT_TRUE(matches(table.waiting->readAll(), server->answer));
}

// Peers that send a head a byte at a time, each byte well within the idle time, never take a
// place and are closed once the head's time is up; a request that comes whole is served meanwhile.
TEST_P(BothServers, TricklingHeadsNeverHoldAPlace) {
    start(300ms);
    std::vector<std::unique_ptr<LoopbackClient>> trickling;
    for (int i = 0; i < 4; ++i) {
        trickling.push_back(std::make_unique<LoopbackClient>(server->port()));
        ASSERT_TRUE(trickling.back()->connected());
    }
    LoopbackClient real(server->port());
    ASSERT_TRUE(real.send(server->page));
    const std::string trickle = "GET " + server->prefix() + " HTTP/1.1\r\nX-Slow: " + std::string(64, 'a');
    EXPECT_TRUE(test::trickleUntilClosed(trickling, trickle, 50ms, 10s));
    EXPECT_TRUE(matches(real.readAll(), server->pageAnswer));
}

// An answer given before the body has arrived reaches a client still sending it, as curl and a
// phone's browser send: watching for the answer between sends. The body is larger than the
// socket buffers, so unread bytes are waiting when the server is done; closing over them would
// reset the connection and could take the answer with it.
TEST_P(BothServers, EarlyAnswersReachAClientStillSendingItsBody) {
    start();
    constexpr std::size_t body = 16 * 1024 * 1024;
    for (const auto& row : server->early) {
        SCOPED_TRACE(row.label);
        for (int run = 0; run < 20; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            auto got = test::answerWhileSending(server->port(), row.head(body), body);
            EXPECT_TRUE(matches(got.answer, row.answer));
            EXPECT_TRUE(got.cleanEnd);
        }
    }
}

// A client that sends its whole body before it reads a byte, more than the socket buffers hold
// and less than the server reads after its answer: the server takes all of it and the answer
// still arrives, followed by a clean end.
TEST_P(BothServers, AClientThatSendsItsWholeBodyFirstStillGetsTheAnswer) {
    start();
    constexpr std::size_t body = 2 * 1024 * 1024;
    static_assert(body < TcpConnection::lingerBytes);
    const auto& row = server->early.front();
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        auto got = test::sendWholeThenRead(server->port(), row.head(body), body);
        EXPECT_EQ(got.sendError, 0) << std::strerror(got.sendError);
        EXPECT_EQ(got.bodySent, body);
        EXPECT_TRUE(matches(got.answer, row.answer));
        EXPECT_TRUE(got.cleanEnd);
    }
}

// After an early answer the server reads on only for a while: a client that never stops sending
// and never reads is cut off within a few seconds, having got no more than the bytes the server
// drops after its answer past the socket buffers.
TEST_P(BothServers, ReadingAfterAnAnswerIsBounded) {
    start();
    const auto& row = server->early.front();
    auto got = test::sendUntilStopped(server->port(), row.head(std::size_t{256} << 20), 20s);
    EXPECT_TRUE(got.sendError == EPIPE || got.sendError == ECONNRESET) << std::strerror(got.sendError);
    EXPECT_LT(got.took, TcpConnection::lingerTime + 5s);
    // The kernel doubles a buffer size it is given, for its own bookkeeping.
    const std::size_t bound = TcpConnection::lingerBytes + limits::readSize + 2 * test::smallSendBuffer +
                              test::largestReceiveBuffer();
    EXPECT_LE(got.bodySent, bound);
}

INSTANTIATE_TEST_SUITE_P(Servers, BothServers, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });
