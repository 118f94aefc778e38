// The bench's upload client. It sends exactly what the upload page sends: one PUT per file
// under a fresh upload id, from offset 0, the whole file in one request with Content-Length and
// no Expect, each on its own connection. For curl's route and the peers it sends the same bytes
// as a single POST, a WebDAV PUT or bare over TCP.
//
//   quindle-bench-client one      MODE ADDRESS NAME FILE        [--sync DIR]
//   quindle-bench-client many     MODE ADDRESS NAME SIZE COUNT  [--in-flight N] [--sync DIR]
//   quindle-bench-client parallel MODE ADDRESS NAME FILE COUNT  [--sync DIR]
//
// MODE page: ADDRESS is Quindle's upload address; each file goes to ADDRESS + "uploads/" + 32 random
//            hex digits + "?name=NAME&size=N&offset=0", and only a 201 counts (a 200 means the
//            server holds part of the file and waits for the rest).
// MODE post: ADDRESS is Quindle's upload address; the file goes to ADDRESS + "upload?name=" + NAME.
// MODE put:  ADDRESS is a WebDAV folder; the file is PUT to ADDRESS + NAME.
// MODE raw:  ADDRESS names the limit reader; the bytes go bare, the reader acknowledges once they
//            are on disk.
// --sync DIR: after the answer, the stored file DIR/NAME is opened and fsync'd, inside the timing,
//             for a server that does not sync what it stores.
// --in-flight N: "many" keeps N files on the way at once, each starting when one before it is
//                answered (1 by default: one after another).
//
// "one" sends FILE, "parallel" sends COUNT slices of FILE at once, "many" sends COUNT files of SIZE
// random bytes. Prints one JSON line: files, bytes, seconds.

#include "bench/BenchIo.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <latch>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace quindle::bench;

namespace {

enum class Mode { page, post, put, raw };

struct Source {
    int file = -1; // sent with sendfile when open
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    const std::vector<std::uint8_t>* memory = nullptr;
};

struct Outcome {
    int status = 0;
    std::string body;
    double sentSeconds = 0; // until the last byte was handed to the socket
    double syncSeconds = 0; // of the fsync after the answer, if any
};

// What the page's encodeURIComponent makes of a name: UTF-8 bytes, all but its unreserved set escaped.
std::string percentEncoded(std::string_view text) {
    static constexpr std::string_view kept = "-_.!~*'()";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            kept.find(c) != std::string_view::npos) {
            out.push_back(c);
        } else {
            out += {'%', hex[byte >> 4], hex[byte & 15]};
        }
    }
    return out;
}

// 128 random bits as the page makes them with crypto.getRandomValues: 32 lower-case hex digits.
std::string freshUploadId() {
    std::uint8_t bytes[16];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) fail("getrandom");
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    for (std::uint8_t byte : bytes)
        id += {hex[byte >> 4], hex[byte & 15]};
    return id;
}

std::string head(Mode mode, const Address& address, const std::string& name, std::uint64_t length) {
    std::string length_ = std::to_string(length);
    if (mode == Mode::put) {
        return "PUT " + address.path + name + " HTTP/1.1\r\nHost: " + address.authority +
               "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + length_ +
               "\r\nConnection: close\r\n\r\n";
    }
    std::string target = mode == Mode::page
                             ? "PUT " + address.path + "uploads/" + freshUploadId() +
                                   "?name=" + percentEncoded(name) + "&size=" + length_ + "&offset=0"
                             : "POST " + address.path + "upload?name=" + percentEncoded(name);
    // The fields a browser puts on the page's XMLHttpRequest; none that the server refuses.
    return target + " HTTP/1.1\r\nHost: " + address.authority +
           "\r\nConnection: keep-alive\r\nContent-Length: " + length_ +
           "\r\nUser-Agent: Mozilla/5.0 (Linux; Android 14) quindle-bench\r\n"
           "Content-Type: application/octet-stream\r\nAccept: */*\r\nOrigin: http://" +
           address.authority + "\r\nReferer: http://" + address.authority + address.path +
           "\r\nSec-Fetch-Site: same-origin\r\nSec-Fetch-Mode: cors\r\nSec-Fetch-Dest: empty\r\n"
           "Accept-Encoding: gzip, deflate\r\nAccept-Language: zh-CN,zh;q=0.9\r\n\r\n";
}

// Only a whole file counts: the page's route answers 200 for a part it holds, 201 once the file is named.
bool succeeded(Mode mode, const Outcome& outcome) {
    return mode == Mode::page ? outcome.status == 201 : outcome.status / 100 == 2;
}

Outcome upload(Mode mode, const Address& address, const std::string& name, const Source& source,
               const std::optional<std::string>& syncDir) {
    auto start = std::chrono::steady_clock::now();
    int socket = connectLoopback(address.port);
    bool sent = true;
    if (mode != Mode::raw) {
        std::string bytes = head(mode, address, name, source.length);
        sent = writeAll(socket, bytes.data(), bytes.size(), MSG_MORE);
    }
    if (sent) {
        sent = source.memory ? writeAll(socket, source.memory->data(), source.length)
                             : sendFileRange(socket, source.file, source.offset, source.length);
    }
    Outcome outcome;
    outcome.sentSeconds = secondsSince(start);
    // The raw reader learns the end from the stream; an HTTP server from Content-Length.
    if (mode == Mode::raw) ::shutdown(socket, SHUT_WR);
    std::string answer = readToEnd(socket);
    ::close(socket);

    if (mode == Mode::raw) {
        outcome.status = sent && answer.size() == 1 ? 201 : 0;
    } else {
        outcome.status = statusOf(answer);
        outcome.body = std::string(bodyOf(answer));
    }
    if (succeeded(mode, outcome) && syncDir) {
        auto syncStart = std::chrono::steady_clock::now();
        std::string path = *syncDir + "/" + name;
        int stored = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (stored < 0) fail("open " + path);
        if (::fsync(stored) != 0) fail("fsync " + path);
        ::close(stored);
        outcome.syncSeconds = secondsSince(syncStart);
    }
    return outcome;
}

std::string numbered(const std::string& prefix, std::size_t i) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%04zu.bin", i);
    return prefix + suffix;
}

std::string jsonEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
    }
    return out;
}

int report(Mode mode, std::size_t files, std::uint64_t bytes, double seconds, std::size_t inFlight,
           const std::vector<Outcome>& outcomes) {
    std::size_t failed = 0;
    double sentSeconds = 0;
    double syncSeconds = 0;
    const Outcome* firstFailure = nullptr;
    for (const auto& outcome : outcomes) {
        sentSeconds += outcome.sentSeconds;
        syncSeconds += outcome.syncSeconds;
        if (!succeeded(mode, outcome)) {
            ++failed;
            if (!firstFailure) firstFailure = &outcome;
        }
    }
    std::printf(
        "{\"files\": %zu, \"bytes\": %llu, \"seconds\": %.6f, \"sent_seconds\": %.6f, "
        "\"sync_seconds\": %.6f, \"in_flight\": %zu, \"failed\": %zu, \"answer\": \"%s\"}\n",
        files, static_cast<unsigned long long>(bytes), seconds, sentSeconds, syncSeconds, inFlight, failed,
        jsonEscape(outcomes.empty() ? "" : (firstFailure ? *firstFailure : outcomes.front()).body).c_str());
    if (firstFailure)
        std::fprintf(stderr, "bench: %zu uploads failed, first with status %d\n", failed,
                     firstFailure->status);
    return failed == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: quindle-bench-client one MODE ADDRESS NAME FILE [--sync DIR]\n"
                         "       quindle-bench-client many MODE ADDRESS NAME SIZE COUNT [--in-flight N] "
                         "[--sync DIR]\n"
                         "       quindle-bench-client parallel MODE ADDRESS NAME FILE COUNT [--sync DIR]\n"
                         "MODE is page, post, put or raw.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::optional<std::string> syncDir;
    std::optional<std::size_t> inFlight;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool valued = arg == "--sync" || arg == "--in-flight";
        if (valued && i + 1 == argc) return usage();
        if (arg == "--sync")
            syncDir = argv[++i];
        else if (arg == "--in-flight")
            inFlight = parseNumber(argv[++i]);
        else
            args.emplace_back(arg);
    }
    if (args.size() < 5) return usage();
    const std::string& command = args[0];
    if (inFlight && (command != "many" || *inFlight == 0)) return usage();
    Mode mode;
    if (args[1] == "page")
        mode = Mode::page;
    else if (args[1] == "post")
        mode = Mode::post;
    else if (args[1] == "put")
        mode = Mode::put;
    else if (args[1] == "raw")
        mode = Mode::raw;
    else
        return usage();
    Address address = parseAddress(args[2]);
    const std::string& name = args[3];

    if (command == "one" && args.size() == 5) {
        int file = ::open(args[4].c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (file < 0 || ::fstat(file, &info) != 0) fail("open " + args[4]);
        Source source{file, 0, static_cast<std::uint64_t>(info.st_size), nullptr};
        auto start = std::chrono::steady_clock::now();
        Outcome outcome = upload(mode, address, name, source, syncDir);
        double seconds = secondsSince(start);
        return report(mode, 1, source.length, seconds, 1, {outcome});
    }

    if (command == "many" && args.size() == 6) {
        std::uint64_t size = parseNumber(args[4]);
        std::size_t count = parseNumber(args[5]);
        std::vector<std::uint8_t> bytes(size);
        std::mt19937_64 random(size * 7919 + count);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        Source source{-1, 0, size, &bytes};
        std::size_t lanes = std::min(inFlight.value_or(1), std::max<std::size_t>(count, 1));
        std::vector<Outcome> outcomes(count);
        std::atomic<std::size_t> next = 0;
        auto lane = [&] {
            for (std::size_t i = next++; i < count; i = next++)
                outcomes[i] = upload(mode, address, numbered(name, i), source, syncDir);
        };
        auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> others;
        for (std::size_t i = 1; i < lanes; ++i)
            others.emplace_back(lane);
        lane();
        for (auto& thread : others)
            thread.join();
        double seconds = secondsSince(start);
        return report(mode, count, size * count, seconds, lanes, outcomes);
    }

    if (command == "parallel" && args.size() == 6) {
        int file = ::open(args[4].c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (file < 0 || ::fstat(file, &info) != 0) fail("open " + args[4]);
        std::size_t count = parseNumber(args[5]);
        if (count == 0) return usage();
        auto total = static_cast<std::uint64_t>(info.st_size);
        std::uint64_t slice = total / count;
        std::vector<Outcome> outcomes(count);
        std::vector<std::thread> threads;
        std::latch ready(static_cast<std::ptrdiff_t>(count) + 1);
        for (std::size_t i = 0; i < count; ++i) {
            Source source{file, i * slice, i + 1 == count ? total - i * slice : slice, nullptr};
            threads.emplace_back([&, i, source] {
                ready.arrive_and_wait();
                outcomes[i] = upload(mode, address, numbered(name, i), source, syncDir);
            });
        }
        auto start = std::chrono::steady_clock::now();
        ready.arrive_and_wait();
        for (auto& thread : threads)
            thread.join();
        double seconds = secondsSince(start);
        return report(mode, count, total, seconds, count, outcomes);
    }
    return usage();
}
