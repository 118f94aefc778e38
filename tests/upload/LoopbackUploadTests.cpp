// The upload connection over real loopback sockets, writing into a real folder:
// heads as a client sends them, admission, body and commit, disk failures and
// peers that go away.

#include "http/Limits.h"
#include "http/Response.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/PlatformTexts.h"
#include "tests/support/Requests.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/UploadServer.h"
#include "tests/upload/HeadCases.h"
#include "upload/OriginMark.h"
#include "upload/SysCalls.h"
#include "upload/TemporaryFile.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"
#include "upload/UploadPage.h"
#include "upload/UploadPageTexts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quindle;
using namespace std::chrono_literals;
using test::contents;
using test::LoopbackClient;
using test::noise;
using test::UploadServer;

namespace {

namespace fs = std::filesystem;

std::string uploadHead(const UploadServer& server, std::string_view query, std::string_view length) {
    return "POST " + server.prefix() + "upload?" + std::string(query) +
           " HTTP/1.1\r\nHost: " + server.authority() + "\r\nOrigin: http://" + server.authority() +
           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::string(length) +
           "\r\n\r\n";
}

// A text as the page posts it; a field given as "" is left out.
std::string textHead(const UploadServer& server, std::string_view length, std::string_view origin,
                     std::string_view prefix) {
    std::string head =
        "POST " + std::string(prefix) + "text HTTP/1.1\r\nHost: " + server.authority() + "\r\n";
    if (!origin.empty()) head += "Origin: " + std::string(origin) + "\r\n";
    head += "Content-Type: text/plain;charset=UTF-8\r\n";
    if (!length.empty()) head += "Content-Length: " + std::string(length) + "\r\n";
    return head + "\r\n";
}

std::string answer(int status, std::string_view message) {
    return buildResponse(status, message);
}

std::string saved(std::string_view name) {
    return answer(201, std::string("已保存：") + std::string(name));
}

// A drive with 4.1 MB free.
SysCalls almostFull() {
    SysCalls calls = SysCalls::real();
    calls.statvfs = [](const char*, struct statvfs* info) {
        *info = {};
        info->f_frsize = info->f_bsize = 4096;
        info->f_blocks = 1ull << 31;
        info->f_bavail = info->f_bfree = 1000;
        return 0;
    };
    return calls;
}

// A connection's disk work runs on the server's queue, so scripted calls go in and out there.
class ScriptedCalls {
public:
    ScriptedCalls(UploadServer& server, SysCalls calls) : server_(server) {
        server_.queue().runSync([&] { override_.emplace(std::move(calls)); });
    }
    ~ScriptedCalls() {
        server_.queue().runSync([&] { override_.reset(); });
    }

private:
    UploadServer& server_;
    std::optional<SysCallsOverride> override_;
};

class LoopbackUpload : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::makeScratchFolder("quindle-loopback", QUINDLE_TEST_BINARY_DIR);
        ASSERT_FALSE(folder.empty()) << "no new folder on a file system with user extended attributes";
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }

    std::vector<std::string> entries() const { return test::entryNames(folder); }

    void clear() const {
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
    }

    // Bounded wait until the one temporary file holds `size` bytes, i.e. the server has written them.
    bool temporaryHolds(std::uintmax_t size) const {
        for (int i = 0; i < 500; ++i) {
            auto names = entries();
            std::error_code error;
            if (names.size() == 1 && names[0].starts_with(temporaryPrefix) &&
                fs::file_size(folder / names[0], error) == size && !error)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    fs::path folder;
};

const headcases::HeadCase& headRow(std::string_view label) {
    for (const auto& row : headcases::headCases)
        if (row.label == label) return row;
    throw std::invalid_argument(std::string(label));
}

std::string expectedBytes(const headcases::HeadCase& row) {
    if (auto* refusal = std::get_if<Refusal>(&row.expected)) return answer(refusal->status, refusal->message);
    return buildResponse(200, uploadPage(), true);
}

} // namespace

// One row per group of checks, in the order the checks run, and the page: what the
// head checks decide must reach the client unchanged however the head is cut up.
TEST(LoopbackHead, RowsGetTheirAnswerWholeAndOneBytePerWrite) {
    UploadServer server;
    const std::string_view labels[] = {
        "lone E9 byte in a field value",
        "version HTTP/1.0",
        "space between name and colon",
        "HOST and Host",
        "Origin null",
        "Transfer-Encoding chunked on the page",
        "another token",
        "GET of the upload path",
        "page with Content-Length 5",
        "page as a browser opens it",
    };
    for (auto label : labels) {
        SCOPED_TRACE(label);
        const auto& row = headRow(label);
        ASSERT_FALSE(std::holds_alternative<UploadRoute>(row.expected) &&
                     std::get<UploadRoute>(row.expected) == UploadRoute::upload);
        const std::string head =
            headcases::renderHead(row.head, server.authority(), server.prefix()) + "\r\n\r\n";
        const std::string expected = expectedBytes(row);

        EXPECT_EQ(test::exchange(server.port(), head), expected) << "whole";

        LoopbackClient client(server.port(), 3s);
        ASSERT_TRUE(client.connected());
        client.setNoDelay();
        for (char byte : head) {
            ASSERT_TRUE(client.send(std::string_view(&byte, 1)));
            std::this_thread::sleep_for(300us);
        }
        EXPECT_EQ(client.readAll(), expected) << "one byte per write";
        EXPECT_TRUE(client.closedByPeer());
    }
}

TEST_F(LoopbackUpload, AdmissionDecidesWhatReachesTheFolder) {
    UploadServer server(folder.string());
    struct Row {
        const char* label;
        std::string query;
        std::string length;
        std::string body;
        std::string answer;
        std::optional<std::string> stored;
    };
    const Row rows[] = {
        {"one byte over 2 GB", "name=big.bin", "2147483649", "", answer(413, "单个文件不能超过 2 GB"),
         std::nullopt},
        {"leading zeros", "name=seven.txt", "007", "1234567", saved("seven.txt"), "seven.txt"},
        {"name beginning with a dot", "name=.hidden", "3", "abc", answer(400, messages::badFileName),
         std::nullopt},
        {"plus sign in the name", "name=a+b", "3", "xyz", saved("a+b"), "a+b"},
    };
    std::size_t index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(test::exchange(server.port(), uploadHead(server, row.query, row.length) + row.body),
                  row.answer);
        auto ends = server.waitForEnds(++index);
        ASSERT_EQ(ends.size(), index);
        EXPECT_FALSE(ends.back().failure);
        if (row.stored) {
            EXPECT_EQ(entries(), std::vector<std::string>{*row.stored});
            EXPECT_EQ(contents(folder / *row.stored), row.body);
            ASSERT_TRUE(ends.back().file);
            EXPECT_EQ(ends.back().file->path, (folder / *row.stored).string());
            EXPECT_EQ(ends.back().file->size, static_cast<std::int64_t>(row.body.size()));
        } else {
            EXPECT_EQ(entries(), std::vector<std::string>{});
            EXPECT_FALSE(ends.back().file);
        }
        clear();
    }
}

// A text is held in memory, never stored, and handed on exactly as sent only when it is whole,
// strict UTF-8 and within its limit; the head checks of an upload apply to it unchanged.
TEST_F(LoopbackUpload, TextsAreHandedOnWholeOrRefusedWithTheirReason) {
    UploadServer server(folder.string());
    const std::string origin = "http://" + server.authority();
    const std::string hostile = "剪贴板 👋 <script>alert(1)</script>\x1b[2J\x1b]0;title\x07\r\n第二行\t\x7f"
                                "end";
    const std::string full(static_cast<std::size_t>(limits::maxTextBytes), 'a');
    struct Row {
        const char* label;
        std::string head;
        std::string body;
        // Sent once the server has read what came before, so the body arrives in two reads.
        std::string later;
        std::string answer;
        bool received;
    };
    const Row rows[] = {
        {"Chinese, emoji and control characters, a character cut between reads",
         textHead(server, std::to_string(hostile.size()), origin, server.prefix()), hostile.substr(0, 8),
         hostile.substr(8), answer(201, messages::textReceived), true},
        {"exactly 64 KiB", textHead(server, std::to_string(full.size()), origin, server.prefix()), full, "",
         answer(201, messages::textReceived), true},
        {"empty", textHead(server, "0", origin, server.prefix()), "", "", answer(400, messages::textEmpty),
         false},
        {"one byte over 64 KiB", textHead(server, std::to_string(full.size() + 1), origin, server.prefix()),
         "", "", answer(413, messages::textTooLarge), false},
        {"not UTF-8", textHead(server, "4", origin, server.prefix()), "caf\xe9", "",
         answer(400, messages::textNotUtf8), false},
        {"overlong encoding of a slash", textHead(server, "2", origin, server.prefix()), "\xc0\xaf", "",
         answer(400, messages::textNotUtf8), false},
        {"missing length", textHead(server, "", origin, server.prefix()), "", "",
         answer(400, messages::textBadLength), false},
        {"length that is not a number", textHead(server, "5x", origin, server.prefix()), "hello", "",
         answer(400, messages::textBadLength), false},
        {"body longer than its length", textHead(server, "3", origin, server.prefix()), "abcd", "",
         answer(400, messages::lengthMismatch), false},
        {"another site's page", textHead(server, "5", "http://evil.example", server.prefix()), "hello", "",
         answer(403, messages::originRefused), false},
        {"another token", textHead(server, "5", origin, "/00000000000000000000000000000000/"), "hello", "",
         answer(403, messages::linkInvalid), false},
    };
    std::vector<std::string> expected;
    std::size_t index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        LoopbackClient client(server.port());
        client.setNoDelay();
        ASSERT_TRUE(client.send(row.head + row.body));
        if (!row.later.empty()) {
            ASSERT_TRUE(client.readByServer());
            ASSERT_TRUE(client.send(row.later));
        }
        EXPECT_EQ(client.readAll(), row.answer);
        auto ends = server.waitForEnds(++index);
        ASSERT_EQ(ends.size(), index);
        EXPECT_FALSE(ends.back().file);
        EXPECT_FALSE(ends.back().failure);
        if (row.received) expected.push_back(row.body + row.later);
        EXPECT_EQ(server.texts(), expected);
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

TEST_F(LoopbackUpload, EmptyUploadIsStoredAndAnsweredWithoutWaitingForTheClient) {
    UploadServer server(folder.string());
    LoopbackClient client(server.port(), 5s);
    ASSERT_TRUE(client.send(uploadHead(server, "name=empty.txt", "0")));
    // The client keeps its side open: only an answer given at once arrives before the time-out.
    EXPECT_EQ(client.readAll(), saved("empty.txt"));
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_EQ(entries(), std::vector<std::string>{"empty.txt"});
    EXPECT_EQ(fs::file_size(folder / "empty.txt"), 0u);
    auto ends = server.waitForEnds(1);
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_TRUE(ends[0].file);
    EXPECT_EQ(ends[0].file->size, 0);
}

// Sent bytes, mode, quarantine stamp and the record handed to the receiver, for an
// upload whose first body bytes travel with the head and whose rest comes later.
TEST_F(LoopbackUpload, StoredFileKeepsBytesModeStampAndRecord) {
    UploadServer server(folder.string());
    const std::string body = noise(300000);
    const std::string name = "照片 1.jpg";
    const auto start = std::chrono::system_clock::now();
    LoopbackClient client(server.port());
    client.setNoDelay();
    ASSERT_TRUE(
        client.send(uploadHead(server, "name=%E7%85%A7%E7%89%87%201.jpg", std::to_string(body.size())) +
                    body.substr(0, 1000)));
    ASSERT_TRUE(temporaryHolds(1000));
    for (std::size_t offset = 1000; offset < body.size(); offset += 70000)
        ASSERT_TRUE(client.send(std::string_view(body).substr(offset, 70000)));
    EXPECT_EQ(client.readAll(), saved(name));
    const auto end = std::chrono::system_clock::now();

    // The temporary name is gone; the data lives under the final name alone.
    EXPECT_EQ(entries(), std::vector<std::string>{name});
    const fs::path stored = folder / name;
    EXPECT_TRUE(contents(stored) == body) << "stored bytes differ from the sent ones";
    struct stat info {};
    ASSERT_EQ(::stat(stored.c_str(), &info), 0);
    // Written owner-only, stored as any program's new file.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
    EXPECT_EQ(info.st_nlink, 1u);

    char value[64];
    ssize_t length = ::getxattr(stored.c_str(), quarantineAttribute, value, sizeof value);
    ASSERT_GT(length, 0);
    const std::string stamp(value, static_cast<std::size_t>(length));
    ASSERT_TRUE(stamp.starts_with("0083;") && stamp.ends_with(";Quindle;")) << stamp;
    const std::string hex = stamp.substr(5, stamp.size() - 5 - 9);
    ASSERT_FALSE(hex.empty());
    EXPECT_NE(hex[0], '0') << stamp;
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << stamp;
    const auto seconds = std::stoll(hex, nullptr, 16);
    const auto epochSeconds = [](auto moment) {
        return std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
    };
    EXPECT_GE(seconds, epochSeconds(start));
    EXPECT_LE(seconds, epochSeconds(end));

    auto ends = server.waitForEnds(1);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].failure);
    ASSERT_TRUE(ends[0].file);
    EXPECT_EQ(ends[0].file->path, stored.string());
    EXPECT_EQ(ends[0].file->size, static_cast<std::int64_t>(body.size()));
    EXPECT_GE(ends[0].file->date, start);
    EXPECT_LE(ends[0].file->date, end);
    EXPECT_EQ(ends[0].file->id.size(), 36u);
}

// The window learns a file's stored name from the connection's end: until that end is told, every
// sample of the connection still has the row, under the id the stored file then carries. A single
// upload's row is its connection's; a file in pieces keeps the page's id.
TEST_F(LoopbackUpload, ARowStaysInEverySampleUntilItsFileIsToldUnderTheRowsId) {
    UploadServer server(folder.string());
    const std::string body = noise(200000);
    const std::string pieceId = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* label;
        std::string request;
        // Empty for the connection's own.
        std::string rowId;
    };
    const Case cases[] = {
        {"a single upload", uploadHead(server, "name=photo.jpg", std::to_string(body.size())) + body, ""},
        {"a file in one piece",
         test::pieceRequest(server.authority(), server.prefix(), pieceId, "photo.jpg",
                            static_cast<std::int64_t>(body.size()), 0, body),
         pieceId},
    };
    std::size_t ended = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        LoopbackClient client(server.port());
        const std::size_t last = 1000;
        ASSERT_TRUE(client.send(std::string_view(row.request).substr(0, row.request.size() - last)));
        ASSERT_TRUE(temporaryHolds(body.size() - last));
        std::shared_ptr<UploadConnection> connection = server.waitForConnection();
        ASSERT_TRUE(connection);
        const std::string rowId = row.rowId.empty() ? connection->id() : row.rowId;

        // Samples as often as the queue runs, from before the last bytes until the end is told.
        std::vector<std::optional<UploadProgress>> samples;
        std::atomic<bool> stop = false;
        std::function<void()> sample = [&] {
            if (stop || connection->isDone()) return;
            samples.push_back(connection->progress());
            server.queue().post(sample);
        };
        server.queue().post(sample);
        ASSERT_TRUE(client.send(std::string_view(row.request).substr(row.request.size() - last)));
        EXPECT_EQ(client.readAll(), saved("photo.jpg"));
        auto ends = server.waitForEnds(++ended);
        stop = true;
        // The sample running as stop was set posts one more, which returns at once.
        server.queue().runSync([] {});
        server.queue().runSync([] {});

        ASSERT_EQ(ends.size(), ended);
        ASSERT_TRUE(ends.back().file);
        EXPECT_EQ(ends.back().file->uploadId, rowId);
        EXPECT_EQ(ends.back().file->path, (folder / "photo.jpg").string());
        ASSERT_FALSE(samples.empty());
        for (const auto& taken : samples) {
            ASSERT_TRUE(taken) << "a sample without the row before its file was told";
            EXPECT_EQ(taken->id, rowId);
            EXPECT_EQ(taken->name, "photo.jpg");
        }
        EXPECT_EQ(samples.back()->written, static_cast<std::int64_t>(body.size()));
        clear();
    }
}

// Every declared byte is present, yet more follow: nothing is kept. The larger rows end a read
// exactly where the body does (a full pipe, a read of the head's size) with the extra bytes
// already sent behind it.
TEST_F(LoopbackUpload, BodyLongerThanItsLengthIsRefusedWhole) {
    UploadServer server(folder.string());
    constexpr std::size_t mib = 1024 * 1024;
    struct Row {
        std::string label;
        std::size_t length;
        std::string withHead;
        std::string later;
    };
    std::vector<Row> rows = {
        {"in the read that carries the head", 5, "abcdef", ""},
        {"in a later read", 5, "", "abcdef"},
        {"after part of the body", 5, "ab", "cdef"},
    };
    for (std::size_t length : {1 * mib, 2 * mib, 3 * mib})
        rows.push_back({"head first, then " + std::to_string(length / mib) + " MiB and EXTRA! in one send",
                        length, "", std::string(length, 'b') + "EXTRA!"});
    // The first read takes the head and the body's start up to the read size; the pipe then
    // takes exactly the rest.
    std::size_t headLength = uploadHead(server, "name=five.txt", std::to_string(mib)).size();
    const std::size_t length = mib + 65536 - headLength;
    rows.push_back({"one send: 1 MiB + 65536 minus the head, then extra bytes", length,
                    std::string(length, 'b') + "extra", ""});
    std::size_t index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        LoopbackClient client(server.port());
        client.setNoDelay();
        ASSERT_TRUE(
            client.send(uploadHead(server, "name=five.txt", std::to_string(row.length)) + row.withHead));
        if (!row.later.empty()) {
            ASSERT_TRUE(temporaryHolds(row.withHead.size()));
            ASSERT_TRUE(client.send(row.later));
        }
        EXPECT_EQ(client.readAll(), answer(400, messages::lengthMismatch));
        auto ends = server.waitForEnds(++index);
        ASSERT_EQ(ends.size(), index);
        EXPECT_FALSE(ends.back().file);
        EXPECT_FALSE(ends.back().failure);
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

TEST_F(LoopbackUpload, DiskFailuresAnswer500AndLeaveNothingBehind) {
    UploadServer server(folder.string());
    const auto failWith = [](int error) {
        return [error](auto...) {
            errno = error;
            return -1;
        };
    };
    struct Row {
        const char* label;
        std::function<void(SysCalls&)> script;
        std::string_view message;
    };
    const std::string attributeFailed = test::platformText("attributeFailed");
    const Row rows[] = {
        {"write fails", [&](SysCalls& c) { c.write = failWith(EIO); }, messages::writeFailed},
        {"attribute fails", [&](SysCalls& c) { c.fsetxattr = failWith(EIO); }, attributeFailed},
        {"sync fails", [&](SysCalls& c) { c.fsync = failWith(EIO); }, messages::syncFailed},
        {"neither link nor rename",
         [&](SysCalls& c) {
             c.link = failWith(EPERM);
             c.rename = failWith(EACCES);
         },
         messages::linkFailed},
    };
    std::size_t index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        {
            SysCalls calls = SysCalls::real();
            row.script(calls);
            ScriptedCalls scripted(server, calls);
            EXPECT_EQ(
                test::exchange(server.port(), uploadHead(server, "name=report.pdf", "10") + "0123456789"),
                answer(500, row.message));
            auto ends = server.waitForEnds(++index);
            ASSERT_EQ(ends.size(), index);
            EXPECT_FALSE(ends.back().file);
            ASSERT_TRUE(ends.back().failure);
            EXPECT_EQ(*ends.back().failure, row.message);
        }
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }

    // With the real calls back the same upload is stored.
    EXPECT_EQ(test::exchange(server.port(), uploadHead(server, "name=report.pdf", "10") + "0123456789"),
              saved("report.pdf"));
    EXPECT_EQ(entries(), std::vector<std::string>{"report.pdf"});
}

// A body the folder's drive cannot hold is refused from its head, so the phone stops sending:
// the answer arrives before any body byte is sent, and no file is made.
TEST_F(LoopbackUpload, ABodyTheDriveCannotHoldIsRefusedBeforeItIsSent) {
    UploadServer server(folder.string());
    const SysCalls calls = almostFull();
    const std::string message = "电脑磁盘空间不足：需要 1 GB，剩余 4.1 MB";
    {
        ScriptedCalls scripted(server, calls);
        LoopbackClient client(server.port());
        ASSERT_TRUE(client.send(uploadHead(server, "name=movie.mp4", "1000000000")));
        EXPECT_EQ(client.readAll(), answer(507, message));
        auto ends = server.waitForEnds(1);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_FALSE(ends[0].file);
        ASSERT_TRUE(ends[0].failure);
        EXPECT_EQ(*ends[0].failure, message);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

// A receive folder whose file system holds no user attributes (FAT, exFAT, ramfs) answers
// the attribute with ENOTSUP: the file is stored all the same, only without the mark.
TEST_F(LoopbackUpload, FileSystemWithoutAttributesStoresTheFileUnmarked) {
    UploadServer server(folder.string());
    SysCalls calls = SysCalls::real();
    calls.fsetxattr = [](auto...) {
        errno = ENOTSUP;
        return -1;
    };
    {
        ScriptedCalls scripted(server, calls);
        EXPECT_EQ(test::exchange(server.port(), uploadHead(server, "name=report.pdf", "10") + "0123456789"),
                  saved("report.pdf"));
        auto ends = server.waitForEnds(1);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_FALSE(ends[0].failure);
        ASSERT_TRUE(ends[0].file);
        EXPECT_EQ(ends[0].file->path, (folder / "report.pdf").string());
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"report.pdf"});
    EXPECT_EQ(contents(folder / "report.pdf"), "0123456789");
}

// The body after the head's bytes goes from the socket through a pipe into the file without
// being copied here; a file system that takes no spliced bytes gets them copied instead.
TEST_F(LoopbackUpload, BodyAfterTheHeadIsSplicedIntoTheFile) {
    UploadServer server(folder.string());
    const std::string body = noise(300000);
    struct Counts {
        std::size_t writtenBytes = 0, splices = 0;
    };
    struct Row {
        const char* label;
        // Called in place of the real splice into the file, which it may call itself.
        std::function<ssize_t(int, int, std::size_t, const SysCalls&)> splice;
        std::optional<std::string_view> failure;
        // The connection keeps splicing after the first call.
        bool keepsSplicing;
    };
    const auto failWith = [](int error) {
        return [error](int, int, std::size_t, const SysCalls&) -> ssize_t {
            errno = error;
            return -1;
        };
    };
    const Row rows[] = {
        {"splice", [](int p, int f, std::size_t n, const SysCalls& real) { return real.splice(p, f, n); },
         std::nullopt, true},
        {"short and interrupted splices",
         [interrupt = false, failWith](int p, int f, std::size_t n, const SysCalls& real) mutable -> ssize_t {
             interrupt = !interrupt;
             if (interrupt) return failWith(EINTR)(p, f, n, real);
             return real.splice(p, f, std::min<std::size_t>(n, 1000));
         },
         std::nullopt, true},
        {"file system without splice", failWith(EINVAL), std::nullopt, false},
        {"disk full", failWith(ENOSPC), messages::writeFailed, false},
    };
    std::size_t index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Counts counts; // touched on the server's queue only
        const SysCalls real = SysCalls::real();
        SysCalls calls = real;
        calls.write = [&counts, real](int fd, const void* data, std::size_t size) {
            ssize_t written = real.write(fd, data, size);
            if (written > 0) counts.writtenBytes += static_cast<std::size_t>(written);
            return written;
        };
        calls.splice = [&counts, &row, real](int pipe, int fd, std::size_t size) {
            ++counts.splices;
            return row.splice(pipe, fd, size, real);
        };
        {
            ScriptedCalls scripted(server, calls);
            LoopbackClient client(server.port());
            client.setNoDelay();
            ASSERT_TRUE(client.send(uploadHead(server, "name=clip.mov", std::to_string(body.size())) +
                                    body.substr(0, 1000)));
            ASSERT_TRUE(temporaryHolds(1000));
            for (std::size_t offset = 1000; offset < body.size(); offset += 70000)
                if (!client.send(std::string_view(body).substr(offset, 70000))) break;
            EXPECT_EQ(client.readAll(), row.failure ? answer(500, *row.failure) : saved("clip.mov"));
            auto ends = server.waitForEnds(++index);
            ASSERT_EQ(ends.size(), index);
            EXPECT_EQ(ends.back().failure,
                      row.failure ? std::optional<std::string>(*row.failure) : std::nullopt);
        }
        Counts seen;
        server.queue().runSync([&] { seen = counts; });
        EXPECT_GE(seen.splices, 1u);
        if (row.keepsSplicing) {
            EXPECT_EQ(seen.writtenBytes, 1000u) << "body bytes after the head passed through the process";
        } else {
            EXPECT_EQ(seen.splices, 1u) << "splicing went on after the file system refused it";
        }
        if (row.failure) {
            EXPECT_EQ(entries(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(entries(), std::vector<std::string>{"clip.mov"});
            EXPECT_TRUE(contents(folder / "clip.mov") == body) << "stored bytes differ from the sent ones";
        }
        clear();
    }
}

// The reads of the body path fail on demand too: the splice out of the socket, and the read out
// of the pipe that stands in for it where the file takes no spliced bytes.
TEST_F(LoopbackUpload, SocketSpliceAndPipeReadFaultsEndTheUploadCleanly) {
    UploadServer server(folder.string());
    const std::string body = noise(300000);
    const auto failWith = [](int error) {
        return [error](auto...) -> ssize_t {
            errno = error;
            return -1;
        };
    };
    struct Row {
        const char* label;
        std::function<void(SysCalls&)> script;
        // The answer, or none when the connection just ends.
        std::optional<std::string> answer;
        std::optional<std::string_view> failure;
    };
    const SysCalls real = SysCalls::real();
    const Row rows[] = {
        {"socket splices short and interrupted",
         [&](SysCalls& c) {
             c.spliceSocket = [real, interrupt = false](int socket, int pipe,
                                                        std::size_t size) mutable -> ssize_t {
                 interrupt = !interrupt;
                 if (!interrupt) return real.spliceSocket(socket, pipe, std::min<std::size_t>(size, 1000));
                 errno = EINTR;
                 return -1;
             };
         },
         saved("clip.mov"), std::nullopt},
        {"socket splice fails", [&](SysCalls& c) { c.spliceSocket = failWith(EIO); }, std::nullopt,
         std::nullopt},
        {"pipe read fails",
         [&](SysCalls& c) {
             c.splice = failWith(EINVAL);
             c.readPipe = failWith(EIO);
         },
         answer(500, messages::writeFailed), messages::writeFailed},
    };
    std::size_t index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        SysCalls calls = real;
        row.script(calls);
        {
            ScriptedCalls scripted(server, calls);
            LoopbackClient client(server.port());
            client.setNoDelay();
            // The head's read takes the body's start; the rest goes through the pipe.
            ASSERT_TRUE(client.send(uploadHead(server, "name=clip.mov", std::to_string(body.size())) +
                                    body.substr(0, 1000)));
            for (std::size_t offset = 1000; offset < body.size(); offset += 70000)
                if (!client.send(std::string_view(body).substr(offset, 70000))) break;
            EXPECT_EQ(client.readAll(), row.answer.value_or(""));
            EXPECT_TRUE(client.closedByPeer());
            auto ends = server.waitForEnds(++index);
            ASSERT_EQ(ends.size(), index);
            EXPECT_EQ(ends.back().failure,
                      row.failure ? std::optional<std::string>(*row.failure) : std::nullopt);
        }
        if (row.answer == saved("clip.mov")) {
            EXPECT_EQ(entries(), std::vector<std::string>{"clip.mov"});
            EXPECT_TRUE(contents(folder / "clip.mov") == body) << "stored bytes differ from the sent ones";
        } else {
            EXPECT_EQ(entries(), std::vector<std::string>{});
        }
        clear();
    }
}

// A large body is handed to the disk in finished 8 MiB ranges while the rest arrives; the
// hint failing changes nothing, the fsync still decides.
TEST_F(LoopbackUpload, LargeBodyIsWrittenBackInFinishedRangesAndAHintFailureChangesNothing) {
    UploadServer server(folder.string());
    const std::int64_t mib = 1024 * 1024;
    struct Range {
        std::int64_t offset, length;
    };
    std::vector<Range> ranges; // touched on the server's queue only
    SysCalls calls = SysCalls::real();
    calls.syncFileRange = [&ranges](int, off_t offset, off_t length, unsigned flags) {
        EXPECT_EQ(flags, static_cast<unsigned>(SYNC_FILE_RANGE_WRITE));
        ranges.push_back({offset, length});
        errno = EIO;
        return -1;
    };
    const std::string body = noise(static_cast<std::size_t>(16 * mib + 1));
    {
        ScriptedCalls scripted(server, calls);
        EXPECT_EQ(test::exchange(server.port(),
                                 uploadHead(server, "name=big.bin", std::to_string(body.size())) + body),
                  saved("big.bin"));
        ASSERT_EQ(server.waitForEnds(1).size(), 1u);
    }
    std::vector<Range> seen;
    server.queue().runSync([&] { seen = ranges; });
    // Hints went out while the body arrived, each for bytes already written and none twice.
    ASSERT_FALSE(seen.empty()) << "a 16 MiB body was never handed to the disk early";
    std::int64_t covered = 0;
    for (const auto& range : seen) {
        EXPECT_GE(range.offset, covered) << "a range overlaps or goes back";
        EXPECT_GT(range.length, 0);
        covered = range.offset + range.length;
    }
    EXPECT_LE(covered, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(entries(), std::vector<std::string>{"big.bin"});
    EXPECT_TRUE(contents(folder / "big.bin") == body);
}

TEST_F(LoopbackUpload, PeerThatGoesAwayMidBodyGetsNoAnswerAndLeavesNothing) {
    struct Row {
        const char* label;
        std::chrono::milliseconds idle;
        std::function<void(LoopbackClient&)> leave;
    };
    // Only the stalling row may end by the idle timer; the others must end on their own,
    // well before a 30-second time-out could end them.
    const Row rows[] = {
        {"resets", 30s, [](LoopbackClient& c) { c.reset(); }},
        {"ends its stream", 30s, [](LoopbackClient& c) { c.shutdownSend(); }},
        {"stalls", 300ms, [](LoopbackClient&) {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        UploadServer server(folder.string(), row.idle);
        LoopbackClient client(server.port(), 5s);
        ASSERT_TRUE(client.send(uploadHead(server, "name=half.bin", "1000") + std::string(400, 'x')));
        ASSERT_TRUE(temporaryHolds(400));
        row.leave(client);
        if (client.connected()) {
            EXPECT_EQ(client.readAll(), "");
            EXPECT_TRUE(client.closedByPeer());
        }
        auto ends = server.waitForEnds(1, 5s);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_FALSE(ends[0].file);
        EXPECT_FALSE(ends[0].failure);
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

namespace {

// A head with the phone's language fields added before its blank line; "" leaves one out.
std::string withLanguage(std::string head, std::string_view acceptLanguage, std::string_view cookie = {}) {
    std::string fields;
    if (!acceptLanguage.empty()) fields += "Accept-Language: " + std::string(acceptLanguage) + "\r\n";
    if (!cookie.empty()) fields += "Cookie: " + std::string(cookie) + "\r\n";
    head.insert(head.size() - 2, fields);
    return head;
}

std::string pageHead(const UploadServer& server, std::string_view query = {}) {
    return "GET " + server.prefix() + std::string(query) + " HTTP/1.1\r\nHost: " + server.authority() +
           "\r\n\r\n";
}

// What the upload route answers, as a phone in each language reads it.
struct Said {
    Language language;
    std::string saved, badName, noSpace, tooLarge, textReceived, pageHeading;
};

const Said simplified{Language::simplifiedChinese,  "已保存：photo.jpg",
                      "文件名无效，请更名后重试",   "电脑磁盘空间不足：需要 1 GB，剩余 4.1 MB",
                      "单个文件不能超过 2 GB",      "电脑已收到文字",
                      "<h1>把照片，传到电脑。</h1>"};
const Said traditional{Language::traditionalChinese, "已儲存：photo.jpg",
                       "檔名無效，請更名後重試",     "電腦磁碟空間不足：需要 1 GB，剩餘 4.1 MB",
                       "單一檔案不能超過 2 GB",      "電腦已收到文字",
                       "<h1>把照片，傳到電腦。</h1>"};
const Said english{Language::english,
                   "Saved: photo.jpg",
                   "Invalid file name; rename the file and try again",
                   "Not enough space on this computer: needs 1 GB, 4.1 MB free",
                   "A single file cannot be larger than 2 GB",
                   "Text received on the computer",
                   "<h1>Photos, straight to your computer.</h1>"};

constexpr std::string_view englishCookie =
    "Set-Cookie: quindle-lang=en; Path=/; Max-Age=31536000; SameSite=Strict";

} // namespace

// The phone reads a refusal in its language, the computer's user in the window's: the failure
// handed to the receiver is written for the computer.
TEST_F(LoopbackUpload, AFailureIsToldToTheComputerInItsOwnLanguage) {
    UploadServer server(folder.string());
    server.setReportLanguage(Language::english);
    {
        ScriptedCalls scripted(server, almostFull());
        EXPECT_EQ(test::exchange(server.port(),
                                 withLanguage(uploadHead(server, "name=movie.mp4", "1000000000"), "zh-TW")),
                  answer(507, traditional.noSpace));
    }
    const auto ends = server.waitForEnds(1, 5s);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].failure, english.noSpace);
}

// Every answer of the route in the language the phone asks for: Accept-Language with its quality
// values, a cookie kept from the page's switch over it, and none of them for today's Simplified.
TEST_F(LoopbackUpload, AnswersSpeakThePhonesLanguage) {
    struct Row {
        std::string label;
        std::string acceptLanguage;
        std::string cookie;
        const Said& said;
    };
    const std::vector<Row> rows = {
        {"no language asked for, as curl", "", "", simplified},
        {"Hong Kong, then any Chinese", "zh-HK,zh;q=0.8", "", traditional},
        {"British English", "en-GB,en;q=0.9", "", english},
        {"French, which has no translation", "fr", "", english},
        {"Traditional asked with a higher weight", "en;q=0.5, zh-TW", "", traditional},
        {"the cookie over the header", "zh-TW", "theme=dark; quindle-lang=en", english},
        {"the cookie alone", "", "quindle-lang=zh-CN", simplified},
    };
    UploadServer server(folder.string());
    const SysCalls noRoom = almostFull();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const auto ask = [&](std::string head, std::string_view body = {}) {
            return test::exchange(server.port(),
                                  withLanguage(std::move(head), row.acceptLanguage, row.cookie) +
                                      std::string(body));
        };
        EXPECT_EQ(ask(uploadHead(server, "name=photo.jpg", "4"), "jpeg"), answer(201, row.said.saved));
        EXPECT_EQ(ask(uploadHead(server, "name=a%2Fb", "1"), "x"), answer(400, row.said.badName));
        EXPECT_EQ(ask(uploadHead(server, "name=big.bin", "2147483649")), answer(413, row.said.tooLarge));
        {
            ScriptedCalls scripted(server, noRoom);
            EXPECT_EQ(ask(uploadHead(server, "name=movie.mp4", "1000000000")), answer(507, row.said.noSpace));
        }
        EXPECT_EQ(ask(textHead(server, "2", "", server.prefix()), "hi"), answer(201, row.said.textReceived));
        const std::string page = ask(pageHead(server));
        EXPECT_EQ(page, buildResponse(200, uploadPage(row.said.language), true));
        EXPECT_NE(page.find(row.said.pageHeading), std::string::npos);
        clear();
    }

    // The switch's link wins over the header and the cookie, and the answer keeps it in the browser.
    const std::string chosen = test::exchange(
        server.port(), withLanguage(pageHead(server, "?lang=en"), "zh-TW", "quindle-lang=zh-TW"));
    EXPECT_EQ(chosen, buildResponse(200, uploadPage(Language::english), true, englishCookie));
    EXPECT_NE(chosen.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(
        chosen.find("<a href=\"?lang=en\" lang=\"en\" hreflang=\"en\" aria-current=\"true\">English</a>"),
        std::string::npos);
    EXPECT_EQ(test::exchange(server.port(), pageHead(server, "?lang=zh-TW")),
              buildResponse(200, uploadPage(Language::traditionalChinese), true,
                            "Set-Cookie: quindle-lang=zh-TW; Path=/; Max-Age=31536000; SameSite=Strict"));
    // Only the language is a page's query; a refusal speaks the language too.
    EXPECT_EQ(test::exchange(server.port(), withLanguage(pageHead(server, "?lang=en&x=1"), "en")),
              answer(404, "Not found"));
    EXPECT_EQ(test::exchange(server.port(), "GET " + server.prefix() +
                                                " HTTP/1.1\r\nAccept-Language: en\r\nX-Pad: " +
                                                std::string(limits::headLimit, 'a')),
              answer(431, "Request header too large"));
    EXPECT_EQ(test::exchange(server.port(), withLanguage("GET /wrong-token/ HTTP/1.1\r\nHost: " +
                                                             server.authority() + "\r\n\r\n",
                                                         "zh-TW")),
              answer(403, "接收連結無效或已失效"));
}

// Each text of the upload page in every language: translated, with the fields the script fills
// in ({name}) and the answers' %1 kept, and the Simplified page exactly its sources.
TEST(UploadPageTexts, EveryLanguageKeepsItsFields) {
    const auto fields = [](std::string_view text) {
        std::vector<std::string> found;
        for (std::size_t open = text.find('{'); open != std::string_view::npos;
             open = text.find('{', open + 1))
            found.emplace_back(text.substr(open, text.find('}', open) + 1 - open));
        for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1))
            found.emplace_back(text.substr(at, 2));
        std::sort(found.begin(), found.end());
        return found;
    };
    std::vector<std::string_view> texts = {uploadPageTexts::title, messages::saved, messages::noSpace,
                                           messages::fileTooLarge, messages::tooLarge};
    for (const PageText& text : uploadPageTexts::markup)
        texts.push_back(text.text);
    for (const PageText& text : uploadPageTexts::script)
        texts.push_back(text.text);
    for (std::string_view text : texts) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(translated(Language::simplifiedChinese, text), text);
        EXPECT_EQ(fields(translated(Language::english, text)), fields(text));
        EXPECT_EQ(fields(translated(Language::traditionalChinese, text)), fields(text));
        // Marks alone (✓ {text}) read the same in every language; anything else is English.
        if (text != "✓ {text}" && text != "✕ {text}") EXPECT_NE(translated(Language::english, text), text);
    }
}
