// Feeds arbitrary bytes to upload connections as peers would send them, through connections
// that never touch a socket, one request after another against one registry of files in pieces,
// and checks what every ending leaves behind: one answer at most, well formed; one report; no
// descriptor left open; a file under a final name only after a 201 that names it, holding
// exactly the bytes its requests carried; a text handed on only with the 201 that says so, and
// exactly as sent. Of a file in pieces: its temporary file holds exactly the bytes its accepted
// pieces carried, every offset answered is what is held, a saved id never makes a second file,
// and the stop at the end leaves nothing temporary.
//
// Whole files are committed on a queue of their own, as in the receiver, held until the input
// lets them run, so other requests can come while a file is being saved.
//
// Input layout: requests separated by "\r\n~next~". In the first, byte 0 chooses how the peer
// ends and how large its reads are; byte 1 chooses a disk call that fails (low half) and seeds
// the read sizes (high half); the rest is the byte stream of the connection. Each later request
// starts with one more byte, whose low bit keeps the commits under way held while it runs
// (otherwise they end first).

#include "files/FileName.h"
#include "files/FolderEntries.h"
#include "files/FreeName.h"
#include "http/Decoding.h"
#include "http/Limits.h"
#include "http/RequestHead.h"
#include "http/RequestLanguage.h"
#include "net/Connection.h"
#include "net/UniqueFd.h"
#include "net/WorkQueue.h"
#include "upload/Admission.h"
#include "upload/Route.h"
#include "upload/SysCalls.h"
#include "upload/TemporaryFile.h"
#include "upload/UnfinishedUploads.h"
#include "upload/UploadConnection.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"
#include "upload/UploadPage.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace quindle;

namespace {

constexpr std::string_view authority = "127.0.0.1:8080";
constexpr std::string_view token = "0123456789abcdef0123456789abcdef";
constexpr std::string_view prefix = "/0123456789abcdef0123456789abcdef/";

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "upload fuzzer: %s\n", what);
    std::abort();
}

#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) fail(#condition);                                                                  \
    } while (false)

// The peer's side of one connection: reads are handed out by the driver below,
// sends are recorded and completed by it.
class ScriptedConnection final : public Connection {
public:
    void setFailedHandler(std::function<void(std::error_code)> handler) override {
        failed = std::move(handler);
    }
    void start() override {
        CHECK(!started);
        started = true;
    }
    void receive(std::size_t maximum, ReceiveHandler handler) override {
        CHECK(!read);      // one read outstanding at a time
        CHECK(!cancelled); // nothing is asked of a closed connection
        // Body reads go into a pipe, which takes up to its capacity at once.
        CHECK(maximum >= 1 && maximum <= std::max(limits::readSize, limits::pipeSize));
        readMaximum = maximum;
        read = std::move(handler);
    }
    // The bytes go into the body's pipe through the seam's socket splice, from a pipe standing in
    // for the socket, so a scripted fault of that call meets the connection as a socket's would.
    void receiveToPipe(int pipe, std::size_t maximum, SocketSplice splice, PipedHandler handler) override {
        receive(maximum, [pipe, splice = std::move(splice), handler = std::move(handler)](
                             std::span<const std::uint8_t> data, bool isComplete, std::error_code error) {
            int staging[2];
            CHECK(::pipe2(staging, O_CLOEXEC | O_NONBLOCK) == 0);
            std::size_t staged = 0;
            std::size_t moved = 0;
            int failure = 0;
            while (moved < data.size() && failure == 0) {
                if (staged == moved) {
                    ssize_t written = ::write(staging[1], data.data() + staged, data.size() - staged);
                    CHECK(written > 0);
                    staged += static_cast<std::size_t>(written);
                }
                ssize_t got = splice(staging[0], pipe, staged - moved);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) failure = got < 0 ? errno : EIO;
                if (got > 0) moved += static_cast<std::size_t>(got);
            }
            ::close(staging[0]);
            ::close(staging[1]);
            if (failure != 0) {
                handler(moved, false, std::error_code(failure, std::system_category()));
            } else {
                handler(moved, isComplete, error);
            }
        });
    }
    bool hasUnreadBytes() override { return unread && unread(); }
    void send(std::string bytes, SendHandler handler) override {
        CHECK(!cancelled);
        sends.push_back(std::move(bytes));
        sent = std::move(handler);
    }
    void sendFile(int, std::uint64_t, std::size_t, FileSentHandler) override {
        fail("an upload answer never sends a file"); // only downloads do
    }
    void cancel() override { cancelled = true; }
    void lingeringClose() override {
        CHECK(!sends.empty()); // only after an answer
        cancel();
    }

    std::function<void(std::error_code)> failed;
    // Whether the driver still holds bytes of the stream.
    std::function<bool()> unread;
    ReceiveHandler read;
    std::size_t readMaximum = 0;
    SendHandler sent;
    std::vector<std::string> sends;
    bool started = false;
    bool cancelled = false;
};

enum class Ending { peerEnds, readFails, connectionFails, receiverStops };

// Disk calls made to fail through the system-call seam; anything past the last is none.
enum class DiskFault : unsigned {
    none,
    openFails,
    writeFails,
    shortInterruptedWrites,
    attributeFails,
    syncFails,
    closeFails,
    linkNotPermitted,
    everyNameTaken,
    socketSpliceFails,
    shortInterruptedSocketSplices,
    pipeReadFails,
    // A FUSE drive: no hard links, no RENAME_NOREPLACE, so the name is claimed by a placeholder.
    noExclusiveRename,
    // A drive with 1 MiB free: a larger body is refused from its head.
    driveNearlyFull,
    // The room a new file in pieces reserves is not there.
    reserveFails,
};

struct Script {
    Ending ending;
    bool endWithLastData; // the last bytes come with the end-of-stream flag
    bool sendFails;
    unsigned chunkScale; // 0: reads as large as allowed; n: up to 2^(n-1) bytes
    std::uint32_t seed;
    DiskFault fault;
};

struct Answer {
    int status = 0;
    // Through the last header's line end.
    std::string head;
    std::string body;
};

// Splits one recorded send into status and body and checks the framing every answer shares.
Answer readAnswer(const std::string& bytes) {
    CHECK(bytes.starts_with("HTTP/1.1 ") && bytes.size() >= 12);
    auto end = bytes.find("\r\n\r\n");
    CHECK(end != std::string::npos);
    Answer answer;
    auto parsed = std::from_chars(bytes.data() + 9, bytes.data() + 12, answer.status);
    CHECK(parsed.ec == std::errc() && parsed.ptr == bytes.data() + 12);
    answer.head = bytes.substr(0, end + 2);
    answer.body = bytes.substr(end + 4);
    std::string length = "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n";
    CHECK(bytes.find(length) < end);
    CHECK(bytes.find("\r\nConnection: close\r\n") < end);
    return answer;
}

// The text of a JSON answer, which must be an object with "message" as its only member.
std::string messageOf(const std::string& body) {
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    CHECK(parsed.is_object() && parsed.size() == 1 && parsed.contains("message"));
    CHECK(parsed["message"].is_string());
    return parsed["message"].get<std::string>();
}

std::vector<std::string> entries(const std::string& directory) {
    std::vector<std::string> names;
    UniqueFd folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FolderEntries listed(folder.get());
    CHECK(listed.error() == 0);
    while (const char* name = listed.next())
        names.push_back(name);
    return names;
}

std::string contents(const std::string& path) {
    std::string bytes;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    CHECK(fd >= 0);
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

// The descriptor the next open would get; a descriptor left open moves it.
int lowestFreeDescriptor() {
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    CHECK(fd >= 0);
    ::close(fd);
    return fd;
}

// Read on the work queue; set by the fuzzer thread before it hands the input over, and
// runSync orders the two.
DiskFault activeFault = DiskFault::none;

int failWith(int error) {
    errno = error;
    return -1;
}

// A call that moves body bytes, under the active fault: failing with error when it is fails,
// or short with every other call interrupted when it is shortens. move makes the real call for
// a size.
template <class Move>
ssize_t moveUnderFault(DiskFault fails, int error, DiskFault shortens, std::size_t size, bool& interrupt,
                       Move move) {
    if (activeFault == fails) return failWith(error);
    if (activeFault != shortens) return move(size);
    interrupt = !interrupt;
    if (interrupt) return failWith(EINTR);
    return move(std::min<std::size_t>(size, 7));
}

// The same for the calls that store body bytes in the file.
template <class Store> ssize_t storeUnderFault(std::size_t size, bool& interrupt, Store store) {
    return moveUnderFault(DiskFault::writeFails, ENOSPC, DiskFault::shortInterruptedWrites, size, interrupt,
                          store);
}

SysCalls faultyCalls() {
    SysCalls real = SysCalls::real();
    SysCalls calls = real;
    calls.open = [real](const char* path, int flags, mode_t mode) {
        return activeFault == DiskFault::openFails ? failWith(ENOSPC) : real.open(path, flags, mode);
    };
    calls.write = [real](int fd, const void* data, std::size_t size) -> ssize_t {
        static bool interrupt = false;
        return storeUnderFault(size, interrupt, [&](std::size_t n) { return real.write(fd, data, n); });
    };
    calls.splice = [real](int pipe, int fd, std::size_t size) -> ssize_t {
        static bool interrupt = false;
        if (activeFault == DiskFault::pipeReadFails) return failWith(EINVAL);
        return storeUnderFault(size, interrupt, [&](std::size_t n) { return real.splice(pipe, fd, n); });
    };
    calls.fsetxattr = [real](int fd, const char* name, const void* value, std::size_t size, int flags) {
        return activeFault == DiskFault::attributeFails ? failWith(ENOTSUP)
                                                        : real.fsetxattr(fd, name, value, size, flags);
    };
    calls.fsync = [real](int fd) {
        return activeFault == DiskFault::syncFails ? failWith(EIO) : real.fsync(fd);
    };
    // A failing close still releases the descriptor, as the kernel does.
    calls.close = [real](int fd) {
        int closed = real.close(fd);
        return activeFault == DiskFault::closeFails ? failWith(EIO) : closed;
    };
    calls.link = [real](const char* from, const char* to) {
        if (activeFault == DiskFault::linkNotPermitted) return failWith(EPERM);
        if (activeFault == DiskFault::everyNameTaken) return failWith(EEXIST);
        if (activeFault == DiskFault::noExclusiveRename) return failWith(EXDEV);
        return real.link(from, to);
    };
    calls.rename = [real](const char* from, const char* to, unsigned flags) {
        if (activeFault == DiskFault::noExclusiveRename && flags != 0) return failWith(EINVAL);
        return real.rename(from, to, flags);
    };
    calls.fallocate = [real](int fd, int mode, off_t offset, off_t length) {
        return activeFault == DiskFault::reserveFails ? failWith(ENOSPC)
                                                      : real.fallocate(fd, mode, offset, length);
    };
    calls.statvfs = [real](const char* path, struct statvfs* info) {
        const int result = real.statvfs(path, info);
        if (result == 0 && activeFault == DiskFault::driveNearlyFull) {
            info->f_blocks = std::max<fsblkcnt_t>(info->f_blocks, 1);
            info->f_bavail = (1 << 20) / info->f_frsize;
        }
        return result;
    };
    calls.spliceSocket = [real](int socket, int pipe, std::size_t size) -> ssize_t {
        static bool interrupt = false;
        return moveUnderFault(DiskFault::socketSpliceFails, ECONNRESET,
                              DiskFault::shortInterruptedSocketSplices, size, interrupt,
                              [&](std::size_t n) { return real.spliceSocket(socket, pipe, n); });
    };
    // Taking no spliced bytes sends the body's bytes through the pipe read, which then fails.
    calls.readPipe = [real](int pipe, void* data, std::size_t size) {
        return activeFault == DiskFault::pipeReadFails ? failWith(EIO) : real.readPipe(pipe, data, size);
    };
    return calls;
}

// Holds the work posted to the commit queue until the driver lets it run, so the input, not
// timing, chooses which requests come while a whole file is being saved.
class CommitGate {
public:
    // Work posted from now on waits.
    void close(WorkQueue& commits) {
        {
            std::lock_guard lock(mutex_);
            open_ = false;
        }
        commits.post([this] {
            std::unique_lock lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
        });
    }
    // Runs what waited, and returns once it has run.
    void drain(WorkQueue& commits) {
        release();
        commits.runSync([] {});
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = true;
};

struct Fixture {
    SysCallsOverride calls{faultyCalls()};
    // Before the queues, so the commit queue's thread has left the gate when it goes.
    CommitGate gate;
    WorkQueue queue{"fuzz.upload"};
    // Commits as the receiver's: whole files are synced and named there, the outcome posted back.
    WorkQueue commits{"fuzz.commit"};
    std::string directory;

    Fixture() {
        // A memory file system makes the commit's fsync cheap; any writable folder that
        // holds user attributes serves. Without them every save fails and the oracle's
        // stored-file branch would never run.
        const char* tmp = std::getenv("TMPDIR");
        for (const char* base : {"/dev/shm", tmp && *tmp ? tmp : "/tmp", "/tmp", "/var/tmp"}) {
            std::string pattern = std::string(base) + "/quindle-fuzz-XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr) continue;
            if (holdsUserAttributes(pattern)) {
                directory = pattern;
                break;
            }
            ::rmdir(pattern.c_str());
        }
        if (directory.empty()) fail("no temporary folder holds user attributes (user_xattr)");
        gate.close(commits);
    }

    static bool holdsUserAttributes(const std::string& folder) {
        std::string probe = folder + "/probe";
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        bool held = ::fsetxattr(fd, "user.quindle.probe", "1", 1, 0) == 0;
        ::close(fd);
        ::unlink(probe.c_str());
        return held;
    }
    ~Fixture() {
        gate.release();
        ::rmdir(directory.c_str());
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

std::uint32_t nextRandom(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The length and name checks on their own, against plain oracles.
void checkAdmission(std::string_view bytes) {
    auto newline = bytes.find('\n');
    std::string_view lengthText = bytes.substr(0, newline);
    std::optional<std::string_view> query;
    if (newline != std::string_view::npos) query = bytes.substr(newline + 1);

    auto length = declaredLength(lengthText);
    bool digits = !lengthText.empty() && std::all_of(lengthText.begin(), lengthText.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    std::int64_t expected = 0;
    bool fits =
        digits &&
        std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), expected).ec == std::errc();
    CHECK(length.has_value() == fits);
    if (length) CHECK(*length == expected);

    auto name = fileName(query);
    if (auto* accepted = std::get_if<std::string>(&name)) {
        CHECK(query && query->find('&') == std::string_view::npos);
        CHECK(!accepted->empty() && accepted->size() <= limits::maxFileNameBytes);
        CHECK(accepted->front() != '.');
        CHECK(accepted->find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos);
        CHECK(candidateName(*accepted, 1) == *accepted);
    } else {
        CHECK(std::get<Refusal>(name) == (Refusal{400, messages::badFileName}));
    }

    RequestHead head;
    head.method = "POST";
    head.path = std::string(prefix) + "upload";
    if (query) head.query = std::string(*query);
    head.headers.emplace_back("content-length", std::string(lengthText));
    auto admitted = admit(head);
    if (!length) {
        CHECK(std::get<Refusal>(admitted) == (Refusal{400, messages::badLength}));
    } else if (*length > limits::maxBodySize) {
        CHECK(std::get<Refusal>(admitted) == (Refusal{413, messages::tooLarge, messages::largestBody}));
    } else if (auto* accepted = std::get_if<std::string>(&name)) {
        CHECK(std::get<Admission>(admitted) == (Admission{*length, *accepted}));
    } else {
        CHECK(std::get<Refusal>(admitted) == std::get<Refusal>(name));
    }

    auto textAdmitted = admitText(head);
    if (!length) {
        CHECK(std::get<Refusal>(textAdmitted) == (Refusal{400, messages::textBadLength}));
    } else if (*length == 0) {
        CHECK(std::get<Refusal>(textAdmitted) == (Refusal{400, messages::textEmpty}));
    } else if (*length > static_cast<std::int64_t>(limits::maxTextBytes)) {
        CHECK(std::get<Refusal>(textAdmitted) == (Refusal{413, messages::textTooLarge}));
    } else {
        CHECK(std::get<std::int64_t>(textAdmitted) == *length);
    }
}

// Runs that ended with a stored file, and inputs in which a piece was answered as held and its
// bytes then compared with its temporary file; a session in which either never happened left
// one of the oracle's main branches unchecked.
std::size_t storedRuns = 0;
std::size_t heldRuns = 0;

// Marks the start of the next request in an input.
constexpr std::string_view nextRequest = "\r\n~next~";
constexpr std::size_t maxRequests = 8;

// How a request's head reads, judged by the pure functions the connection uses too; the oracle
// models what the connection and the registry do after them.
struct Classified {
    // Set for a head that is complete, valid and routed.
    std::optional<UploadRoute> route;
    std::string id;
    // A PUT whose query and length were admitted.
    std::optional<Piece> piece;
    std::string_view body;
    // What every answer to a complete head speaks.
    Language language = Language::simplifiedChinese;
};

Classified classify(std::string_view stream) {
    Classified classified;
    auto end = stream.find("\r\n\r\n");
    if (end == std::string_view::npos || end + 4 > limits::headLimit) return classified;
    classified.body = stream.substr(end + 4);
    classified.language = languageOfHead(stream.substr(0, end)).language;
    auto validated = validateHead(stream.substr(0, end), authority, prefix);
    const auto* head = std::get_if<RequestHead>(&validated);
    if (!head) return classified;
    auto route = routeUpload(*head, prefix);
    const auto* chosen = std::get_if<RoutedUpload>(&route);
    if (!chosen) return classified;
    classified.route = chosen->route;
    classified.id = std::string(chosen->uploadId);
    if (chosen->route == UploadRoute::piece) {
        auto admitted = admitPiece(*head);
        if (auto* piece = std::get_if<Piece>(&admitted)) classified.piece = std::move(*piece);
    }
    return classified;
}

// What the oracle expects of an upload id the registry knows.
struct Held {
    enum class Stage { receiving, saving, saved };
    Stage stage = Stage::receiving;
    std::string name;
    std::int64_t size = 0;
    // The bytes its accepted pieces carried, in order.
    std::string bytes;
    std::string savedName;
};

struct Request {
    Script script{};
    std::string_view stream;
    Classified head;
    // The model of its id as the request began.
    std::optional<Held> before;
    std::shared_ptr<ScriptedConnection> connection = std::make_shared<ScriptedConnection>();
    std::shared_ptr<UploadConnection> upload;
    std::size_t offset = 0;
    int reports = 0;
    std::optional<ReceivedFile> saved;
    std::optional<std::string> failure;
    std::optional<std::string> text;
    // Its read was outstanding when the receiver stopped.
    bool stopped = false;
    // Its whole file went to the commit queue, holding these bytes.
    bool committed = false;
    std::string whole;
    // A stop came while its file waited on the commit queue.
    bool stoppedWhileSaving = false;
    bool offsetChecked = false;
};

struct Session {
    std::shared_ptr<UnfinishedUploads> unfinished = std::make_shared<UnfinishedUploads>();
    std::map<std::string, Held, std::less<>> ids;
    // The final names in the folder, each reported once by the request that stored it.
    std::set<std::string> files;
    // Requests whose whole file waits on the commit queue, in order.
    std::vector<std::unique_ptr<Request>> parked;
    bool pieceHeld = false;
};

std::optional<std::int64_t> headerNumber(const Answer& answer, std::string_view name) {
    const std::string field = "\r\n" + std::string(name) + ": ";
    auto at = answer.head.find(field);
    if (at == std::string::npos) return std::nullopt;
    const char* first = answer.head.data() + at + field.size();
    std::int64_t value = -1;
    auto parsed = std::from_chars(first, answer.head.data() + answer.head.size(), value);
    CHECK(parsed.ec == std::errc() && std::string_view(parsed.ptr, 2) == "\r\n");
    return value;
}

void feed(Session& session, Request& r) {
    Fixture& f = fixture();
    auto& connection = *r.connection;
    connection.unread = [&r] { return r.offset < r.stream.size(); };
    r.upload =
        std::make_shared<UploadConnection>(r.connection, f.queue, f.directory, std::string(authority), token);
    r.upload->setUnfinishedUploads(session.unfinished);
    r.upload->setCommitQueue(&f.commits);
    r.upload->setFinished([&r](std::optional<ReceivedFile> file, std::optional<std::string> message) {
        ++r.reports;
        r.saved = std::move(file);
        r.failure = std::move(message);
    });
    r.upload->setTextReceived([&r](std::string received) {
        CHECK(!r.text && r.reports == 0);
        r.text = std::move(received);
    });
    r.upload->start();
    CHECK(connection.started);

    std::uint32_t random = r.script.seed * 2654435761u + 1;
    while (connection.read && !r.stopped) {
        auto read = std::exchange(connection.read, nullptr);
        if (r.offset < r.stream.size()) {
            std::size_t size = connection.readMaximum;
            if (r.script.chunkScale > 0)
                size = 1 + nextRandom(random) % (std::size_t{1} << (r.script.chunkScale - 1));
            size = std::min({size, connection.readMaximum, r.stream.size() - r.offset});
            auto data = reinterpret_cast<const std::uint8_t*>(r.stream.data() + r.offset);
            r.offset += size;
            bool last = r.offset == r.stream.size() && r.script.ending == Ending::peerEnds &&
                        r.script.endWithLastData;
            read({data, size}, last, {});
            continue;
        }
        switch (r.script.ending) {
        case Ending::peerEnds:
            read({}, true, {});
            break;
        case Ending::readFails:
            read({}, false, std::make_error_code(std::errc::connection_reset));
            break;
        case Ending::connectionFails:
            // As a socket reports it: the failure first, then the read it broke off.
            if (auto failed = std::exchange(connection.failed, nullptr))
                failed(std::make_error_code(std::errc::connection_reset));
            read({}, false, std::make_error_code(std::errc::connection_reset));
            break;
        case Ending::receiverStops:
            // The read stays outstanding, as on a live socket, until the shutdown aborts it.
            connection.read = std::move(read);
            r.stopped = true;
            break;
        }
    }
}

// A request that went quiet with no answer waits for its whole file's commit: every byte of the
// stream was taken, since one more would have been seen, and a piece's id is being saved.
void park(Session& session, std::unique_ptr<Request> request) {
    Request& r = *request;
    CHECK(r.offset == r.stream.size());
    CHECK(r.head.route == UploadRoute::upload || r.head.piece);
    r.committed = true;
    if (r.head.piece) {
        const Piece& piece = *r.head.piece;
        CHECK(!r.before || r.before->stage == Held::Stage::receiving);
        r.whole = (r.before ? r.before->bytes : std::string()) + std::string(r.head.body);
        CHECK(static_cast<std::int64_t>(r.whole.size()) == piece.size);
        session.ids[r.head.id] = Held{Held::Stage::saving, piece.filename, piece.size, r.whole, {}};
    } else {
        r.whole = std::string(r.head.body);
    }
    session.parked.push_back(std::move(request));
}

// As the receiver stops: the registry first, so writers end without pausing, then every
// connection, those waiting on the commit queue among them.
void stop(Session& session) {
    session.unfinished->clear();
    session.ids.clear();
    for (auto& parked : session.parked) {
        parked->stoppedWhileSaving = true;
        parked->upload->cancel();
    }
}

void finish(Request& r) {
    auto& connection = *r.connection;
    CHECK(connection.sends.size() <= 1);
    if (r.script.ending == Ending::receiverStops || !connection.sent) r.upload->cancel();
    if (auto sent = std::exchange(connection.sent, nullptr))
        sent(r.script.sendFails ? std::make_error_code(std::errc::broken_pipe) : std::error_code());
    // Completions that arrive after the end change nothing.
    if (auto read = std::exchange(connection.read, nullptr))
        read({}, false, std::make_error_code(std::errc::operation_canceled));
    r.upload->cancel();
    r.upload->respond(400, "late");
    CHECK(r.upload->isDone());
    CHECK(r.reports == 1);
    CHECK(connection.cancelled);
    CHECK(connection.sends.size() <= 1);
}

// A piece's answer and what its id holds after it, against what it held before.
void checkPiece(Session& session, Request& r, const std::optional<Answer>& answer, bool stops) {
    // Every answer in the language its head asked for.
    const auto said = [&](std::string_view text) { return std::string(translated(r.head.language, text)); };
    const Piece& piece = *r.head.piece;
    const std::string& id = r.head.id;
    const Held* before = r.before ? &*r.before : nullptr;
    // Refused at its head with what is held; nothing changes.
    auto refused = [&](const std::string& message, std::int64_t held) {
        CHECK(answer && answer->status == 409 && messageOf(answer->body) == message);
        CHECK(headerNumber(*answer, "Upload-Offset") == held);
        r.offsetChecked = true;
    };
    if (before && before->stage == Held::Stage::saved)
        return refused(formatted(r.head.language, messages::saved, {before->savedName}), before->size);
    if (before && before->stage == Held::Stage::saving)
        return refused(said(messages::uploadSaving), before->size);
    const auto heldBefore = before ? static_cast<std::int64_t>(before->bytes.size()) : 0;
    if (before && (before->name != piece.filename || before->size != piece.size))
        return refused(said(messages::otherFile), heldBefore);
    if (before && heldBefore != piece.offset) return refused(said(messages::wrongOffset), heldBefore);
    if (!before && piece.offset != 0) return refused(said(messages::unknownUpload), 0);

    if (answer && answer->status == 200) {
        CHECK(messageOf(answer->body) == said(messages::pieceHeld));
        CHECK(headerNumber(*answer, "Upload-Offset") == piece.offset + piece.length);
        CHECK(piece.offset + piece.length < piece.size);
        r.offsetChecked = true;
    }
    // Without room to reserve, a new file in pieces is refused before it holds anything.
    if (!before && piece.size > 0 && r.script.fault == DiskFault::reserveFails)
        CHECK(answer &&
              (answer->status == 413 || answer->status == 429 ||
               (answer->status == 507 && messageOf(answer->body) == said(messages::cannotReserve))));
    // A stop took the registry, and the model with it.
    if (stops) return;
    if (r.committed) {
        auto model = session.ids.find(id);
        CHECK(model != session.ids.end() && model->second.stage == Held::Stage::saving);
        if (r.saved) {
            model->second.stage = Held::Stage::saved;
            model->second.savedName = r.saved->path.substr(fixture().directory.size() + 1);
        } else {
            CHECK(answer && answer->status == 500);
            session.ids.erase(model);
        }
        return;
    }
    const UnfinishedUpload* upload = session.unfinished->find(id);
    if (!upload) {
        // Refused once admitted, or the disk failed: a piece that started its id leaves nothing,
        // and a continuation loses its file only to the disk.
        CHECK(answer);
        if (before) {
            // 507: the room for the rest of the file could not be reserved again.
            CHECK(answer->status == 500 || answer->status == 507);
        } else if (answer->status == 400) {
            CHECK(messageOf(answer->body) == said(messages::lengthMismatch));
        } else {
            CHECK(answer->status == 413 || answer->status == 429 || answer->status == 500 ||
                  answer->status == 507);
        }
        session.ids.erase(id);
        return;
    }
    CHECK(!upload->saving);
    const std::int64_t taken = upload->held - piece.offset;
    CHECK(taken >= 0 && taken <= piece.length && taken <= static_cast<std::int64_t>(r.head.body.size()));
    session.ids[id] = Held{Held::Stage::receiving,
                           piece.filename,
                           piece.size,
                           (before ? before->bytes : std::string()) +
                               std::string(r.head.body.substr(0, static_cast<std::size_t>(taken))),
                           {}};
    if (!answer) return; // cut: what reached the file waits for the next request
    if (answer->status == 200) {
        CHECK(taken == piece.length);
        session.pieceHeld = true;
        return;
    }
    // A continuation refused for its length keeps what came before the excess.
    CHECK(answer->status == 400 && before && messageOf(answer->body) == said(messages::lengthMismatch));
}

void checkState(Request& r, const std::optional<Answer>& answer) {
    const auto said = [&](std::string_view text) { return std::string(translated(r.head.language, text)); };
    CHECK(answer);
    const Held* before = r.before ? &*r.before : nullptr;
    if (!before) {
        CHECK(answer->status == 404 && messageOf(answer->body) == said(messages::unknownUpload));
        return;
    }
    std::string message;
    std::int64_t held = before->size;
    switch (before->stage) {
    case Held::Stage::receiving:
        message = said(messages::uploadHeld);
        held = static_cast<std::int64_t>(before->bytes.size());
        break;
    case Held::Stage::saving:
        message = said(messages::uploadSaving);
        break;
    case Held::Stage::saved:
        message = formatted(r.head.language, messages::saved, {before->savedName});
        break;
    }
    CHECK(answer->status == 200 && messageOf(answer->body) == message);
    CHECK(headerNumber(*answer, "Upload-Offset") == held);
    CHECK(headerNumber(*answer, "Upload-Length") == before->size);
    r.offsetChecked = true;
}

void checkCancel(Session& session, Request& r, const std::optional<Answer>& answer) {
    const auto said = [&](std::string_view text) { return std::string(translated(r.head.language, text)); };
    CHECK(answer);
    const Held* before = r.before ? &*r.before : nullptr;
    if (!before || before->stage == Held::Stage::saved) {
        CHECK(answer->status == 404 && messageOf(answer->body) == said(messages::unknownUpload));
    } else if (before->stage == Held::Stage::saving) {
        CHECK(answer->status == 409 && messageOf(answer->body) == said(messages::uploadSaving));
        CHECK(headerNumber(*answer, "Upload-Offset") == before->size);
        r.offsetChecked = true;
    } else {
        CHECK(answer->status == 200 && messageOf(answer->body) == said(messages::uploadCancelled));
        session.ids.erase(r.head.id);
    }
}

void checkRequest(Session& session, Request& r) {
    const auto said = [&](std::string_view text) { return std::string(translated(r.head.language, text)); };
    Fixture& f = fixture();
    std::optional<Answer> answer;
    if (!r.connection->sends.empty()) answer = readAnswer(r.connection->sends.front());
    const bool stops = r.script.ending == Ending::receiverStops || r.stoppedWhileSaving;
    if (answer) {
        static const std::vector<int> statuses = {200, 201, 400, 403, 404, 409, 413, 429, 431, 500, 507};
        CHECK(std::find(statuses.begin(), statuses.end(), answer->status) != statuses.end());
        // A 200 is the page, or an answer about a file in pieces.
        if (answer->status == 200 && answer->body != uploadPage(r.head.language))
            CHECK(r.head.route == UploadRoute::piece || r.head.route == UploadRoute::pieceState ||
                  r.head.route == UploadRoute::pieceCancel);
    } else {
        // Only a stop while the whole file was being saved ends with an outcome and no answer.
        CHECK(!r.text);
        if (!r.stoppedWhileSaving) CHECK(!r.saved && !r.failure);
    }
    if (r.saved) {
        ++storedRuns;
        CHECK(r.committed);
        if (answer) CHECK(answer->status == 201);
        CHECK(r.saved->path.starts_with(f.directory + "/"));
        std::string name = r.saved->path.substr(f.directory.size() + 1);
        CHECK(r.saved->path == joinPath(f.directory, name));
        CHECK(!name.starts_with(temporaryPrefix));
        // A name of its own: no file is reported twice or stored over another.
        CHECK(session.files.insert(name).second);
        if (answer) CHECK(messageOf(answer->body) == formatted(r.head.language, messages::saved, {name}));
        // The stored bytes are exactly the ones the file's requests carried.
        CHECK(static_cast<std::size_t>(r.saved->size) == r.whole.size());
        CHECK(contents(r.saved->path) == r.whole);
    } else if (r.text) {
        CHECK(answer && answer->status == 201);
        CHECK(messageOf(answer->body) == said(messages::textReceived));
        // The text is exactly the bytes that followed the head, and strict UTF-8.
        CHECK(r.head.route == UploadRoute::text && *r.text == r.head.body);
        CHECK(!r.text->empty() && r.text->size() <= static_cast<std::size_t>(limits::maxTextBytes));
        CHECK(codePoints(*r.text).has_value());
    } else if (answer) {
        CHECK(answer->status != 201);
    }
    if (r.failure) {
        // 507 and 413 when the drive cannot hold the body, found before it arrives.
        if (answer) {
            CHECK(answer->status == 500 || answer->status == 507 || answer->status == 413);
            // The window's copy is Simplified; a disk's failure is the same text in the answer's
            // language, while the sizes of a drive without room are written for each.
            if (r.head.language == Language::simplifiedChinese || answer->status == 500)
                CHECK(messageOf(answer->body) == said(*r.failure));
        }
    } else if (answer) {
        CHECK(answer->status != 500 && answer->status != 507);
    }
    if (r.head.piece) checkPiece(session, r, answer, stops);
    if (r.head.route == UploadRoute::pieceState) checkState(r, answer);
    if (r.head.route == UploadRoute::pieceCancel) checkCancel(session, r, answer);
    // Every offset answered was compared with what is held.
    if (answer && headerNumber(*answer, "Upload-Offset")) CHECK(r.offsetChecked);
}

// The registry and the folder against the model: each id holds exactly the bytes its pieces
// carried, nothing is held that no piece brought, and the only temporary files are those of ids
// receiving and of whole files still waiting on the commit queue.
void checkHeld(const Session& session) {
    std::size_t receiving = 0;
    for (const auto& [id, held] : session.ids) {
        const UnfinishedUpload* upload = session.unfinished->find(id);
        switch (held.stage) {
        case Held::Stage::receiving:
            ++receiving;
            CHECK(upload && !upload->saving && upload->name == held.name && upload->size == held.size);
            CHECK(upload->held == static_cast<std::int64_t>(held.bytes.size()));
            CHECK(upload->temporary && contents(*upload->temporary) == held.bytes);
            break;
        case Held::Stage::saving:
            CHECK(upload && upload->saving && upload->held == held.size);
            break;
        case Held::Stage::saved: {
            CHECK(!upload);
            const auto* saved = session.unfinished->saved(id);
            CHECK(saved && saved->name == held.savedName && saved->size == held.size);
            break;
        }
        }
    }
    for (const auto& row : session.unfinished->paused()) {
        auto model = session.ids.find(row.id);
        CHECK(model != session.ids.end() && model->second.stage == Held::Stage::receiving);
    }
    std::size_t temporaries = 0;
    std::set<std::string> finals;
    for (auto& name : entries(fixture().directory)) {
        if (name.starts_with(temporaryPrefix)) {
            ++temporaries;
        } else {
            finals.insert(std::move(name));
        }
    }
    CHECK(temporaries == receiving + session.parked.size());
    CHECK(finals == session.files);
}

// Lets the held commits run, then answers the requests that waited on them.
void drain(Session& session) {
    Fixture& f = fixture();
    f.gate.drain(f.commits);
    // Each commit posted its outcome back before the drain returned, so this block runs after them.
    f.queue.runSync([&] {
        auto parked = std::exchange(session.parked, {});
        for (auto& r : parked) {
            finish(*r);
            checkRequest(session, *r);
        }
        checkHeld(session);
    });
    f.gate.close(f.commits);
}

void runRequest(Session& session, const Script& script, std::string_view stream) {
    auto request = std::make_unique<Request>();
    Request& r = *request;
    r.script = script;
    r.stream = stream;
    r.head = classify(stream);
    if (auto model = session.ids.find(r.head.id); !r.head.id.empty() && model != session.ids.end())
        r.before = model->second;
    activeFault = script.fault;
    fixture().queue.runSync([&] {
        feed(session, r);
        const bool waits = !r.connection->read && r.connection->sends.empty() && !r.upload->isDone();
        if (waits) park(session, std::move(request));
        if (script.ending == Ending::receiverStops) stop(session);
        if (!waits) {
            finish(r);
            checkRequest(session, r);
        }
        checkHeld(session);
    });
}

Script scriptOf(std::uint8_t ending, std::uint8_t fault) {
    return Script{.ending = static_cast<Ending>(ending & 3u),
                  .endWithLastData = (ending & 4u) != 0,
                  .sendFails = (ending & 8u) != 0,
                  .chunkScale = static_cast<unsigned>(ending >> 4u),
                  .seed = static_cast<std::uint32_t>(fault >> 4u),
                  .fault = static_cast<DiskFault>(fault & 15u)};
}

// The requests of one input, against one registry; everything they leave goes with the stop at
// the end.
void runSession(std::string_view input) {
    Session session;
    std::size_t requests = 0;
    for (bool first = true; !input.empty() && requests < maxRequests; first = false) {
        auto cut = input.find(nextRequest);
        std::string_view segment = input.substr(0, cut);
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + nextRequest.size());
        bool holdCommits = false;
        if (!first) {
            if (segment.empty()) continue;
            holdCommits = (segment[0] & 1) != 0;
            segment.remove_prefix(1);
        }
        if (segment.size() < 2) continue;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(segment.data());
        Script script = scriptOf(bytes[0], bytes[1]);
        std::string_view stream = segment.substr(2);
        checkAdmission(stream);
        if (!holdCommits && !session.parked.empty()) drain(session);
        runRequest(session, script, stream);
        ++requests;
    }
    if (!session.parked.empty()) drain(session);
    fixture().queue.runSync([&] {
        stop(session);
        checkHeld(session);
        for (const auto& name : session.files)
            CHECK(::unlink(joinPath(fixture().directory, name).c_str()) == 0);
    });
    if (session.pieceHeld) ++heldRuns;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Lazily opened descriptors (the queues' reactors, the random source) open here,
    // before the first input measures them.
    std::string warmUp = std::string(2, '\0') + "POST " + std::string(prefix) +
                         "upload?name=a HTTP/1.1\r\nHost: " + std::string(authority) +
                         "\r\nContent-Length: 1\r\n\r\nx";
    runSession(warmUp);
    if (storedRuns != 1) fail("a plain upload was not stored in the fuzzing folder");
    storedRuns = 0;
    // Read by scripts/harden.sh, which fails a session in which no run stored a file or held a piece.
    std::atexit([] {
        std::fprintf(stderr, "upload fuzzer: stored files: %zu\n", storedRuns);
        std::fprintf(stderr, "upload fuzzer: held runs: %zu\n", heldRuns);
    });
    return 0;
}

std::size_t uploadFuzzerStoredRuns() {
    return storedRuns;
}

std::size_t uploadFuzzerHeldRuns() {
    return heldRuns;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    int before = lowestFreeDescriptor();
    runSession(std::string_view(reinterpret_cast<const char*>(data), size));
    CHECK(lowestFreeDescriptor() == before);
    return 0;
}
