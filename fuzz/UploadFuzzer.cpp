// Feeds arbitrary bytes to one upload connection as a peer would send them, through
// a connection that never touches a socket, and checks what every ending leaves
// behind: one answer at most, well formed; one report; no descriptor left open; no
// temporary file; a file under a final name only after a 201 that names it; a text handed on
// only with the 201 that says so, and exactly as sent.
//
// Input layout: byte 0 chooses how the peer ends and how large its reads are; byte 1
// chooses a disk call that fails (low half) and seeds the read sizes (high half); the
// rest is the byte stream of the connection.

#include "http/Decoding.h"
#include "http/Limits.h"
#include "http/RequestHead.h"
#include "net/Connection.h"
#include "net/WorkQueue.h"
#include "upload/Admission.h"
#include "upload/FileSink.h"
#include "upload/SysCalls.h"
#include "upload/UnfinishedUploads.h"
#include "upload/UploadConnection.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"
#include "upload/UploadPage.h"

#include <nlohmann/json.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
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
    void finish() override {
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
    DIR* dir = opendir(directory.c_str());
    CHECK(dir != nullptr);
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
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

struct Fixture {
    SysCallsOverride calls{faultyCalls()};
    WorkQueue queue{"fuzz.upload"};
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
    ~Fixture() { ::rmdir(directory.c_str()); }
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

// Runs that ended with a stored file; a fuzzing session in which none did never
// exercised the oracle's stored-bytes branch.
std::size_t storedRuns = 0;

void runConnection(const Script& script, std::string_view stream) {
    Fixture& f = fixture();
    auto connection = std::make_shared<ScriptedConnection>();
    std::size_t offset = 0;
    connection->unread = [&] { return offset < stream.size(); };
    auto upload =
        std::make_shared<UploadConnection>(connection, f.queue, f.directory, std::string(authority), token);
    // Each run starts with no file in pieces, so a piece is accepted only at offset 0 of a new one.
    auto unfinished = std::make_shared<UnfinishedUploads>();
    upload->setUnfinishedUploads(unfinished);
    int reports = 0;
    std::optional<ReceivedFile> saved;
    std::optional<std::string> failure;
    upload->setFinished([&](std::optional<ReceivedFile> file, std::optional<std::string> message) {
        ++reports;
        saved = std::move(file);
        failure = std::move(message);
    });
    std::optional<std::string> text;
    upload->setTextReceived([&](std::string received) {
        CHECK(!text && reports == 0);
        text = std::move(received);
    });
    upload->start();
    CHECK(connection->started);

    std::uint32_t random = script.seed * 2654435761u + 1;
    bool stopped = false;
    while (connection->read && !stopped) {
        auto read = std::exchange(connection->read, nullptr);
        if (offset < stream.size()) {
            std::size_t size = connection->readMaximum;
            if (script.chunkScale > 0)
                size = 1 + nextRandom(random) % (std::size_t{1} << (script.chunkScale - 1));
            size = std::min({size, connection->readMaximum, stream.size() - offset});
            auto data = reinterpret_cast<const std::uint8_t*>(stream.data() + offset);
            offset += size;
            bool last =
                offset == stream.size() && script.ending == Ending::peerEnds && script.endWithLastData;
            read({data, size}, last, {});
            continue;
        }
        switch (script.ending) {
        case Ending::peerEnds:
            read({}, true, {});
            break;
        case Ending::readFails:
            read({}, false, std::make_error_code(std::errc::connection_reset));
            break;
        case Ending::connectionFails:
            // As a socket reports it: the failure first, then the read it broke off.
            if (auto failed = std::exchange(connection->failed, nullptr))
                failed(std::make_error_code(std::errc::connection_reset));
            read({}, false, std::make_error_code(std::errc::connection_reset));
            break;
        case Ending::receiverStops:
            // The read stays outstanding, as on a live socket, until the shutdown aborts it.
            connection->read = std::move(read);
            stopped = true;
            break;
        }
    }
    CHECK(connection->sends.size() <= 1);
    if (script.ending == Ending::receiverStops || !connection->sent) upload->cancel();
    if (auto sent = std::exchange(connection->sent, nullptr))
        sent(script.sendFails ? std::make_error_code(std::errc::broken_pipe) : std::error_code());
    // Completions that arrive after the end change nothing.
    if (auto read = std::exchange(connection->read, nullptr))
        read({}, false, std::make_error_code(std::errc::operation_canceled));
    upload->cancel();
    upload->respond(400, "late");

    CHECK(upload->isDone());
    CHECK(reports == 1);
    CHECK(connection->cancelled);
    CHECK(connection->sends.size() <= 1);
    // What a piece left for the next request goes with the receiver's stop.
    const bool held = !unfinished->empty();
    unfinished->clear();

    std::vector<std::string> left = entries(f.directory);
    for (const auto& name : left)
        CHECK(!name.starts_with(temporaryPrefix));

    if (connection->sends.empty()) {
        CHECK(!saved && !failure && !text && left.empty());
        return;
    }
    Answer answer = readAnswer(connection->sends.front());
    static const std::vector<int> statuses = {200, 201, 400, 403, 404, 409, 413, 429, 431, 500, 507};
    CHECK(std::find(statuses.begin(), statuses.end(), answer.status) != statuses.end());
    // A 200 is the page, or a piece that ended before its file did: only then are bytes held.
    if (answer.status == 200 && answer.body != uploadPage())
        CHECK(messageOf(answer.body) == messages::pieceHeld);
    if (held) CHECK(answer.status == 200 || answer.status == 400);
    if (answer.status == 409) CHECK(messageOf(answer.body) == messages::unknownUpload);
    if (saved) {
        ++storedRuns;
        CHECK(answer.status == 201);
        CHECK(left.size() == 1);
        std::string name = left.front();
        CHECK(saved->path == joinPath(f.directory, name));
        CHECK(messageOf(answer.body) == std::string(messages::savedPrefix) + name);
        // The stored bytes are exactly the ones that followed the head: every byte of the stream
        // was sent before the answer, so one more would have been seen.
        auto body = stream.find("\r\n\r\n");
        CHECK(body != std::string_view::npos);
        CHECK(stream.size() - (body + 4) == static_cast<std::size_t>(saved->size));
        CHECK(contents(saved->path) == stream.substr(body + 4, static_cast<std::size_t>(saved->size)));
        CHECK(::unlink(saved->path.c_str()) == 0);
    } else if (text) {
        CHECK(answer.status == 201);
        CHECK(messageOf(answer.body) == messages::textReceived);
        CHECK(left.empty());
        // The text is exactly the bytes that followed the head, and strict UTF-8.
        auto body = stream.find("\r\n\r\n");
        CHECK(body != std::string_view::npos);
        CHECK(*text == stream.substr(body + 4));
        CHECK(!text->empty() && text->size() <= static_cast<std::size_t>(limits::maxTextBytes));
        CHECK(codePoints(*text).has_value());
    } else {
        CHECK(answer.status != 201);
        CHECK(left.empty());
    }
    if (failure) {
        // 507 and 413 when the drive cannot hold the body, found before it arrives.
        CHECK(answer.status == 500 || answer.status == 507 || answer.status == 413);
        CHECK(messageOf(answer.body) == *failure);
    } else {
        CHECK(answer.status != 500 && answer.status != 507);
    }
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
        CHECK(std::get<Refusal>(admitted) == (Refusal{413, messages::tooLarge}));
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Lazily opened descriptors (the queue's reactor, the random source) open here,
    // before the first input measures them.
    std::string warmUp = "POST " + std::string(prefix) +
                         "upload?name=a HTTP/1.1\r\nHost: " + std::string(authority) +
                         "\r\nContent-Length: 1\r\n\r\nx";
    fixture().queue.runSync([&] {
        runConnection({Ending::peerEnds, false, false, 0, 0, DiskFault::none}, warmUp);
    });
    if (storedRuns != 1) fail("a plain upload was not stored in the fuzzing folder");
    storedRuns = 0;
    // Read by scripts/harden.sh, which fails a session in which no run stored a file.
    std::atexit([] { std::fprintf(stderr, "upload fuzzer: stored files: %zu\n", storedRuns); });
    return 0;
}

std::size_t uploadFuzzerStoredRuns() {
    return storedRuns;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Script script{.ending = static_cast<Ending>(data[0] & 3u),
                  .endWithLastData = (data[0] & 4u) != 0,
                  .sendFails = (data[0] & 8u) != 0,
                  .chunkScale = static_cast<unsigned>(data[0] >> 4u),
                  .seed = static_cast<std::uint32_t>(data[1] >> 4u),
                  .fault = static_cast<DiskFault>(data[1] & 15u)};
    std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);
    checkAdmission(stream);
    int before = lowestFreeDescriptor();
    activeFault = script.fault;
    fixture().queue.runSync([&] { runConnection(script, stream); });
    CHECK(lowestFreeDescriptor() == before);
    return 0;
}
