// A file that arrives over several requests, over real loopback sockets into a real folder:
// continuations checked against what the server holds, a connection cut part-way, a phone
// that comes back before its old connection is seen to die, cancelling, expiry and the caps.

#include "http/Response.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/Requests.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/UploadServer.h"
#include "upload/StaleTemporaryFiles.h"
#include "upload/SysCalls.h"
#include "upload/TemporaryFile.h"
#include "upload/UnfinishedUploads.h"
#include "upload/UploadMessages.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quindle;
using namespace std::chrono_literals;
using test::contents;
using test::LoopbackClient;
using test::UploadServer;

namespace {

namespace fs = std::filesystem;

// Upload ids are 32 hex digits in lower case. The table below has the same digits in capitals, and
// this id less its first digit, refused with badUploadId.
const std::string firstId = "0123456789abcdef0123456789abcdef";
const std::string secondId = "fedcba9876543210fedcba9876543210";

std::string pieceHead(const UploadServer& server, std::string_view method, std::string_view id,
                      std::string_view query, std::optional<std::size_t> length) {
    const std::string target = "uploads/" + std::string(id) + (query.empty() ? "" : "?" + std::string(query));
    return test::requestHead(method, server.authority(), server.prefix(), target, length);
}

std::string put(const UploadServer& server, std::string_view id, std::string_view name, std::size_t size,
                std::size_t offset, std::string_view body) {
    return test::pieceRequest(server.authority(), server.prefix(), id, name, static_cast<std::int64_t>(size),
                              static_cast<std::int64_t>(offset), body);
}

// Answers are compared as whole strings, so status, message and the offset header must all match,
// for refusals as well as for accepted pieces.
std::string held(int status, std::string_view message, std::int64_t offset) {
    return buildResponse(status, message, false, "Upload-Offset: " + std::to_string(offset));
}

// Upload-Offset stands before Upload-Length, and that order counts because the answer is compared
// whole.
std::string state(std::int64_t offset, std::int64_t size) {
    return buildResponse(200, messages::uploadHeld, false,
                         "Upload-Offset: " + std::to_string(offset) +
                             "\r\nUpload-Length: " + std::to_string(size));
}

std::string saved(std::string_view name) {
    return buildResponse(201, std::string("已保存：") + std::string(name));
}

// Multiplying by 131 alone would repeat every 256 bytes, so each block of 4096 is shifted by one
// more: byte 0 is 0, byte 4096 is 1. A piece written at a slightly wrong place therefore changes
// the contents. The pattern starts over after 256 blocks, which is 1 MiB.
std::string bytes(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    return data;
}

// Holds every fsync while closed, so a test can act in the time a whole file is being saved.
class SyncGate {
public:
    SysCalls calls() {
        SysCalls calls = SysCalls::real();
        calls.fsync = [this](int fd) {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
            return SysCalls::real().fsync(fd);
        };
        return calls;
    }
    bool waitForSync() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return waiting_ > 0; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

// Gives each test a folder of its own. The tests keep their server as a local variable, so it is
// destroyed before TearDown removes the folder it writes into.
class PieceUpload : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::makeScratchFolder("quindle-pieces", QUINDLE_TEST_BINARY_DIR);
        // A fatal failure here keeps the test body from running, but TearDown still runs, which is
        // why that checks for an empty path before removing.
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }
    std::vector<std::string> entries() const { return test::entryNames(folder); }
    // Unfinished uploads lie in the same folder as finished files and are told apart by the prefix
    // of their names, so this list is empty once nothing is held.
    std::vector<std::string> temporaries() const {
        std::vector<std::string> found;
        for (const auto& name : entries())
            if (name.starts_with(temporaryPrefix)) found.push_back(name);
        return found;
    }
    // Polls the upload's state until the server holds offset bytes of it.
    std::string waitForHeld(const UploadServer& server, std::string_view id, std::int64_t offset,
                            std::int64_t size) const {
        // Matches the whole answer, so neither a 404 sent before the upload is known nor a smaller
        // offset ends the wait.
        return test::exchangeUntil(server.port(), pieceHead(server, "GET", id, "", std::nullopt),
                                   [&](const std::string& answer) { return answer == state(offset, size); });
    }

    fs::path folder;
};

} // namespace

// Each refusal carries the offset held and leaves the bytes held as they were; the piece that
// then comes at that offset completes the file under its own name.
TEST_F(PieceUpload, ContinuationsAreCheckedAgainstWhatIsHeld) {
    UploadServer server(folder.string());
    const std::string file = "0123456789";
    // Leaves "0123" held, 4 bytes of 10. The rows below all start from this state.
    EXPECT_EQ(test::exchange(server.port(), put(server, firstId, "doc.txt", 10, 0, file.substr(0, 4))),
              held(200, messages::pieceHeld, 4));
    struct Row {
        const char* label;
        std::string request;
        std::string answer;
    };
    // The rows run in order against the same server and none may change what is held, or those
    // after it would fail too. In the row with a body past the file's end, offset 4 is right but 4
    // + 7 = 11 exceeds the size of 10, so the answer is 400 and not 409.
    const Row rows[] = {
        {"an offset behind what is held", put(server, firstId, "doc.txt", 10, 2, "23456789"),
         held(409, messages::wrongOffset, 4)},
        {"an offset past what is held", put(server, firstId, "doc.txt", 10, 6, "6789"),
         held(409, messages::wrongOffset, 4)},
        {"another name for the id", put(server, firstId, "other.txt", 10, 4, "456789"),
         held(409, messages::otherFile, 4)},
        {"another size for the id", put(server, firstId, "doc.txt", 11, 4, "456789"),
         held(409, messages::otherFile, 4)},
        {"bytes past the start of an id never seen", put(server, secondId, "doc.txt", 10, 3, "3456789"),
         held(409, messages::unknownUpload, 0)},
        {"a body past the file's end", put(server, firstId, "doc.txt", 10, 4, "4567890"),
         buildResponse(400, messages::badPiece)},
        {"no offset", pieceHead(server, "PUT", firstId, "name=doc.txt&size=10", 0),
         buildResponse(400, messages::badPiece)},
        {"an item twice", pieceHead(server, "PUT", firstId, "name=doc.txt&size=10&offset=4&offset=4", 0),
         buildResponse(400, messages::badPiece)},
        {"a name beginning with a dot", put(server, secondId, ".doc", 10, 0, ""),
         buildResponse(400, messages::badFileName)},
        {"an id in capitals", put(server, "0123456789ABCDEF0123456789ABCDEF", "doc.txt", 10, 0, ""),
         buildResponse(400, messages::badUploadId)},
        {"an id one digit short", put(server, firstId.substr(1), "doc.txt", 10, 0, ""),
         buildResponse(400, messages::badUploadId)},
        {"the state", pieceHead(server, "GET", firstId, "", std::nullopt), state(4, 10)},
        {"the state of an id never seen", pieceHead(server, "GET", secondId, "", std::nullopt),
         buildResponse(404, messages::unknownUpload)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(test::exchange(server.port(), row.request), row.answer);
        // Must be fatal, because the contents check indexes the first temporary. Together with the
        // count of entries it also shows that a refused request for secondId created no file.
        ASSERT_EQ(temporaries().size(), 1u);
        EXPECT_EQ(entries().size(), 1u);
        EXPECT_EQ(contents(folder / temporaries()[0]), file.substr(0, 4));
    }
    // 4 held and 6 sent make 10, the declared size, so this piece gets the 201 and the temporary
    // gives way to doc.txt.
    EXPECT_EQ(test::exchange(server.port(), put(server, firstId, "doc.txt", 10, 4, file.substr(4))),
              saved("doc.txt"));
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.txt"});
    EXPECT_EQ(contents(folder / "doc.txt"), file);
    // One end for each row, plus the first piece and the last one. Waiting for them all makes the
    // completing request's end the one at the back.
    auto ends = server.waitForEnds(std::size(rows) + 2);
    ASSERT_FALSE(ends.empty());
    ASSERT_TRUE(ends.back().file);
    EXPECT_EQ(ends.back().file->size, 10);
    // Done, the id still tells the name, so a phone that lost this answer does not send it again.
    EXPECT_EQ(test::exchange(server.port(), pieceHead(server, "GET", firstId, "", std::nullopt)),
              buildResponse(200, "已保存：doc.txt", false, "Upload-Offset: 10\r\nUpload-Length: 10"));
    // Sending the finished file again from offset 0 is refused with offset 10, equal to the size,
    // and no second copy appears in the folder.
    EXPECT_EQ(test::exchange(server.port(), put(server, firstId, "doc.txt", 10, 0, file)),
              held(409, "已保存：doc.txt", 10));
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.txt"});
    // Pieces end where a request ends, not where a phone went away: nothing paused.
    EXPECT_EQ(server.changes(), std::vector<std::string>{});
}

// While the last piece's file is synced and named, the id answers with every byte held and
// refuses whatever would start it over, store it a second time or cancel it; then it answers as
// saved. A phone whose Wi-Fi blinks as it sends its last bytes asks and resends in that time.
TEST_F(PieceUpload, AnIdBeingSavedIsNeitherStartedOverNorCancelled) {
    SyncGate gate;
    SysCallsOverride scripted(gate.calls());
    UploadServer server(folder.string());
    const std::string file = "0123456789";
    EXPECT_EQ(test::exchange(server.port(), put(server, firstId, "doc.txt", 10, 0, file.substr(0, 4))),
              held(200, messages::pieceHeld, 4));
    LoopbackClient last(server.port());
    ASSERT_TRUE(last.send(put(server, firstId, "doc.txt", 10, 4, file.substr(4))));
    ASSERT_TRUE(gate.waitForSync());

    const std::string saving = held(409, messages::uploadSaving, 10);
    struct Row {
        const char* label;
        std::string request;
        std::string answer;
    };
    const Row rows[] = {
        {"the state", pieceHead(server, "GET", firstId, "", std::nullopt),
         buildResponse(200, messages::uploadSaving, false, "Upload-Offset: 10\r\nUpload-Length: 10")},
        {"the whole file again from 0", put(server, firstId, "doc.txt", 10, 0, file), saving},
        {"the last piece again", put(server, firstId, "doc.txt", 10, 4, file.substr(4)), saving},
        {"a cancel", pieceHead(server, "DELETE", firstId, "", std::nullopt), saving},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(test::exchange(server.port(), row.request), row.answer);
    }
    gate.open();
    EXPECT_EQ(last.readAll(), saved("doc.txt"));
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.txt"});
    EXPECT_EQ(contents(folder / "doc.txt"), file);
    EXPECT_EQ(test::exchange(server.port(), pieceHead(server, "GET", firstId, "", std::nullopt)),
              buildResponse(200, "已保存：doc.txt", false, "Upload-Offset: 10\r\nUpload-Length: 10"));
}

// A stop clears the table while a whole file is being saved; a first piece of the same id that
// comes before the save ends keeps its bytes and its id when it does.
TEST_F(PieceUpload, ASaveEndingAfterAStopLeavesANewPieceOfItsId) {
    SyncGate gate;
    SysCallsOverride scripted(gate.calls());
    UploadServer server(folder.string());
    const std::string file = "0123456789";
    LoopbackClient whole(server.port());
    ASSERT_TRUE(whole.send(put(server, firstId, "doc.txt", 10, 0, file)));
    ASSERT_TRUE(gate.waitForSync());
    server.queue().runSync([&] { server.unfinished().clear(); });
    EXPECT_EQ(test::exchange(server.port(), put(server, firstId, "doc.txt", 10, 0, file.substr(0, 4))),
              held(200, messages::pieceHeld, 4));
    gate.open();
    EXPECT_EQ(whole.readAll(), saved("doc.txt"));
    EXPECT_EQ(test::exchange(server.port(), pieceHead(server, "GET", firstId, "", std::nullopt)),
              state(4, 10));
    ASSERT_EQ(temporaries().size(), 1u);
    EXPECT_EQ(contents(folder / temporaries()[0]), file.substr(0, 4));
}

// A first piece refused once admitted (a body longer than it said, a second request behind it)
// leaves no id and no file: the page forgets a refused id, so nothing would ever free them.
TEST_F(PieceUpload, ARefusedFirstPieceLeavesNothing) {
    UploadServer server(folder.string());
    struct Row {
        const char* label;
        std::string request;
    };
    const Row rows[] = {
        {"a body past its length",
         pieceHead(server, "PUT", firstId, "name=a.bin&size=40&offset=0", 4) + "abcdef"},
        {"a request behind the piece",
         put(server, firstId, "a.bin", 40, 0, "abcd") + pieceHead(server, "GET", firstId, "", std::nullopt)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(test::exchange(server.port(), row.request), buildResponse(400, messages::lengthMismatch));
        EXPECT_EQ(test::exchange(server.port(), pieceHead(server, "GET", firstId, "", std::nullopt)),
                  buildResponse(404, messages::unknownUpload));
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
    }
    // A continuation refused the same way keeps what earlier pieces brought.
    EXPECT_EQ(test::exchange(server.port(), put(server, firstId, "a.bin", 40, 0, "abcd")),
              held(200, messages::pieceHeld, 4));
    EXPECT_EQ(test::exchange(server.port(),
                             pieceHead(server, "PUT", firstId, "name=a.bin&size=40&offset=4", 2) + "efgh"),
              buildResponse(400, messages::lengthMismatch));
    EXPECT_EQ(test::exchange(server.port(), pieceHead(server, "GET", firstId, "", std::nullopt)),
              state(4, 40));
    EXPECT_EQ(temporaries().size(), 1u);
}

// A connection cut part-way keeps what reached the file; the next request continues from what
// the state reports, so only the bytes that were still in flight are sent again. Cut once the
// bytes are in, or at once, with some of them still on their way.
TEST_F(PieceUpload, ACutConnectionContinuesFromWhatReachedTheFile) {
    struct Row {
        const char* label;
        bool waitForBytes;
    };
    const std::string file = bytes(3 * 1024 * 1024 + 17);
    const std::int64_t size = static_cast<std::int64_t>(file.size());
    const std::size_t sent = 2 * 1024 * 1024;
    for (const Row& row : {Row{"once they reached the file", true}, Row{"with bytes in flight", false}}) {
        SCOPED_TRACE(row.label);
        UploadServer server(folder.string());
        const std::string head =
            pieceHead(server, "PUT", secondId, "name=video.mp4&size=" + std::to_string(size) + "&offset=0",
                      file.size());
        {
            LoopbackClient client(server.port());
            ASSERT_TRUE(client.connected());
            ASSERT_TRUE(client.send(head + file.substr(0, sent)));
            if (row.waitForBytes) {
                ASSERT_EQ(waitForHeld(server, secondId, sent, size), state(sent, size));
            }
            client.reset();
        }
        // Paused only once its connection has gone; from then on the state holds still.
        for (int i = 0; i < 200 && server.changes().empty(); ++i)
            std::this_thread::sleep_for(10ms);
        const auto changes = server.changes();
        ASSERT_EQ(changes.size(), 1u);
        const std::string answer =
            test::exchange(server.port(), pieceHead(server, "GET", secondId, "", std::nullopt));
        ASSERT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
        const auto offsetAt = answer.find("Upload-Offset: ") + std::strlen("Upload-Offset: ");
        const std::int64_t held = std::stoll(answer.substr(offsetAt));
        EXPECT_EQ(answer, state(held, size));
        EXPECT_EQ(changes[0], "paused " + secondId + " " + std::to_string(held));
        EXPECT_LE(held, static_cast<std::int64_t>(sent));
        if (row.waitForBytes) {
            EXPECT_EQ(held, static_cast<std::int64_t>(sent));
        }

        EXPECT_EQ(test::exchange(server.port(), put(server, secondId, "video.mp4", file.size(), held,
                                                    std::string_view(file).substr(held))),
                  saved("video.mp4"));
        EXPECT_TRUE(contents(folder / "video.mp4") == file) << "stored bytes differ from the sent ones";
        EXPECT_EQ(server.changes(), (std::vector<std::string>{changes[0], "continued " + secondId + " " +
                                                                              std::to_string(held)}));
        fs::remove(folder / "video.mp4");
    }
}

// The phone comes back before the server has seen its old connection die: the new request ends
// the old connection and goes on from what it wrote.
TEST_F(PieceUpload, AContinuationTakesTheUploadFromALiveConnection) {
    UploadServer server(folder.string());
    const std::string file = bytes(1024 * 1024);
    // Stays open through the whole test with 748,576 of its declared bytes unsent, so the server
    // has no end of connection to go by when the second request comes.
    LoopbackClient old(server.port());
    ASSERT_TRUE(old.connected());
    ASSERT_TRUE(
        old.send(pieceHead(server, "PUT", firstId,
                           "name=clip.mov&size=" + std::to_string(file.size()) + "&offset=0", file.size()) +
                 file.substr(0, 300000)));
    ASSERT_EQ(waitForHeld(server, firstId, 300000, static_cast<std::int64_t>(file.size())),
              state(300000, static_cast<std::int64_t>(file.size())));

    EXPECT_EQ(test::exchange(server.port(), put(server, firstId, "clip.mov", file.size(), 300000,
                                                std::string_view(file).substr(300000))),
              saved("clip.mov"));
    EXPECT_EQ(contents(folder / "clip.mov"), file);
    // The old request gets no answer at all, only the close. Reading to the end comes first, so
    // that the close has been met when it is asked about.
    EXPECT_EQ(old.readAll(), "");
    EXPECT_TRUE(old.closedByPeer());
    // No pause comes before it, unlike after a cut connection: the upload passes straight from one
    // connection to the other.
    EXPECT_EQ(server.changes(), std::vector<std::string>{"continued " + firstId + " 300000"});
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// Cancelling and expiry remove the bytes held; the caps refuse one more before it takes anything.
TEST_F(PieceUpload, CancelExpiryAndCapsBoundWhatIsHeld) {
    // The byte cap counts declared sizes, not bytes received. With a.txt declared as 10, a 16 byte
    // file would make 26 and is refused, though only 3 bytes have arrived.
    UnfinishedUploads::Caps caps;
    caps.count = 2;
    caps.bytes = 25;
    UploadServer server(folder.string(), 30s, "0123456789abcdef0123456789abcdef", caps);
    EXPECT_EQ(test::exchange(server.port(), put(server, firstId, "a.txt", 10, 0, "abc")),
              held(200, messages::pieceHeld, 3));
    EXPECT_EQ(test::exchange(server.port(), put(server, secondId, "b.txt", 16, 0, "")),
              buildResponse(413, messages::unfinishedTooLarge));
    // The largest size a request can declare is refused by the cap, not wrapped past it.
    EXPECT_EQ(test::exchange(server.port(), put(server, secondId, "b.txt", 9223372036854775807u, 0, "")),
              buildResponse(413, messages::unfinishedTooLarge));
    // 10 + 15 = 25 fills the cap exactly and is accepted, so the limit itself is allowed.
    EXPECT_EQ(test::exchange(server.port(), put(server, secondId, "b.txt", 15, 0, "xy")),
              held(200, messages::pieceHeld, 2));
    // Both caps would be passed here, with a third upload and 25 + 1 = 26 bytes. The 429 shows
    // that the count is judged before the bytes.
    EXPECT_EQ(
        test::exchange(server.port(), put(server, "00000000000000000000000000000000", "c.txt", 1, 0, "")),
        buildResponse(429, messages::tooManyUnfinished));
    EXPECT_EQ(temporaries().size(), 2u);

    // Cancelling forgets the id along with its file, so the same request sent again finds nothing
    // and gets 404.
    EXPECT_EQ(test::exchange(server.port(), pieceHead(server, "DELETE", firstId, "", std::nullopt)),
              buildResponse(200, messages::uploadCancelled));
    EXPECT_EQ(test::exchange(server.port(), pieceHead(server, "DELETE", firstId, "", std::nullopt)),
              buildResponse(404, messages::unknownUpload));
    EXPECT_EQ(temporaries().size(), 1u);

    std::optional<UnfinishedUploads::Clock::time_point> early;
    std::optional<UnfinishedUploads::Clock::time_point> late;
    // Runs on the server's queue, and synchronously, because the lambda writes to locals that are
    // read right after. Passing in a later time stands in for waiting a day.
    server.queue().runSync([&] {
        early = server.unfinished().expire(UnfinishedUploads::Clock::now() + 23h);
        late = server.unfinished().expire(UnfinishedUploads::Clock::now() + 25h);
    });
    // A time comes back while an upload is still held, and nothing once none is left: b.txt
    // outlives 23 hours but not 25.
    EXPECT_TRUE(early);
    EXPECT_FALSE(late);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_EQ(entries(), std::vector<std::string>{});
    EXPECT_EQ(test::exchange(server.port(), pieceHead(server, "GET", secondId, "", std::nullopt)),
              buildResponse(404, messages::unknownUpload));
}

// A drive that refuses the reservation (ENOSPC from fallocate, though the free space looked
// enough) refuses the upload before its body: no id, no file, for a first piece, a single upload
// and a continuation of a paused one alike.
TEST_F(PieceUpload, AFailedReservationLeavesNothing) {
    std::atomic<bool> full = false;
    SysCalls calls = SysCalls::real();
    calls.fallocate = [&](int fd, int mode, off_t offset, off_t length) {
        if (full && mode == FALLOC_FL_KEEP_SIZE) {
            errno = ENOSPC;
            return -1;
        }
        return ::fallocate(fd, mode, offset, length);
    };
    SysCallsOverride scripted(calls);
    UploadServer server(folder.string());
    const std::string refused = buildResponse(507, messages::cannotReserve);
    EXPECT_EQ(test::exchange(server.port(), put(server, secondId, "paused.bin", 10, 0, "abc")),
              held(200, messages::pieceHeld, 3));
    const auto paused = temporaries();
    ASSERT_EQ(paused.size(), 1u);
    full = true;
    struct Row {
        const char* label;
        std::string request;
        std::string id;
        // The paused upload's file stays until its own next piece is refused.
        std::vector<std::string> left;
    };
    const Row rows[] = {
        {"a first piece", put(server, firstId, "a.bin", 10, 0, "abcdefghij"), firstId, paused},
        {"a single upload",
         "POST " + server.prefix() + "upload?name=b.bin HTTP/1.1\r\nHost: " + server.authority() +
             "\r\nContent-Length: 10\r\n\r\nabcdefghij",
         "", paused},
        {"a paused upload's next piece", put(server, secondId, "paused.bin", 10, 3, "defghij"), secondId, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(test::exchange(server.port(), row.request), refused);
        if (!row.id.empty()) {
            EXPECT_EQ(test::exchange(server.port(), pieceHead(server, "GET", row.id, "", std::nullopt)),
                      buildResponse(404, messages::unknownUpload));
        }
        EXPECT_EQ(entries(), row.left);
    }
    server.queue().runSync([&] { EXPECT_TRUE(server.unfinished().empty()); });
}

// A receiver's start-up sweep leaves alone what another running receiver holds for its phone.
TEST_F(PieceUpload, TheStartUpSweepSparesHeldFiles) {
    UploadServer server(folder.string());
    EXPECT_EQ(test::exchange(server.port(), put(server, firstId, "a.txt", 10, 0, "abc")),
              held(200, messages::pieceHeld, 3));
    ASSERT_EQ(temporaries().size(), 1u);
    EXPECT_EQ(removeStaleTemporaryFiles(folder.string()), 0u);
    EXPECT_EQ(temporaries().size(), 1u);
}
