#include "http/Messages.h"
#include "http/Response.h"
#include "net/Connection.h"
#include "net/WorkQueue.h"
#include "share/DownloadConnection.h"
#include "share/DownloadPage.h"
#include "share/DownloadRoute.h"
#include "share/DownloadServer.h"
#include "share/ShareLimits.h"
#include "share/ShareMessages.h"
#include "share/ZipLayout.h"
#include "tests/support/LoopbackClient.h"
#include "tests/upload/HeadCases.h"

#include "tests/upload/HeadCases.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace quindle;
using namespace std::chrono_literals;

using test::LoopbackClient;

namespace {

std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Rewrites the file as an editor does, truncating it and writing the bytes in its place, until its
// times show the change (bounded: a coarse clock may not have moved since it was last written).
bool rewriteInPlace(const fs::path& path, const std::string& bytes) {
    struct stat before;
    if (::stat(path.c_str(), &before) != 0) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        struct stat after;
        if (::stat(path.c_str(), &after) != 0) return false;
        if (after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

struct Answer {
    std::string statusLine;
    std::map<std::string, std::string> headers;
    std::string body;
};

Answer parse(const std::string& response) {
    Answer answer;
    std::size_t end = response.find("\r\n\r\n");
    if (end == std::string::npos) return answer;
    std::size_t line = response.find("\r\n");
    answer.statusLine = response.substr(0, line);
    for (std::size_t at = line + 2; at < end + 2;) {
        std::size_t next = response.find("\r\n", at);
        std::string field = response.substr(at, next - at);
        std::size_t colon = field.find(": ");
        answer.headers[field.substr(0, colon)] = field.substr(colon + 2);
        at = next + 2;
    }
    answer.body = response.substr(end + 4);
    return answer;
}

// The body of an answer that states its length, or "" when it is not exactly that long.
std::string sizedBody(const Answer& answer) {
    auto length = answer.headers.find("Content-Length");
    if (length == answer.headers.end() || answer.headers.count("Transfer-Encoding") != 0) return {};
    return length->second == std::to_string(answer.body.size()) ? answer.body : std::string();
}

// A blocking loopback client that can stop reading part way, for downloads that are cut off.
class RawClient {
public:
    explicit RawClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // A small fixed window: a reader that stops must not have the whole file buffered for it.
        int window = 16384;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
    }
    ~RawClient() { close(); }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Reads until at least count bytes came or the stream ended.
    std::string read(std::size_t count) {
        std::string got;
        char buffer[65536];
        while (got.size() < count) {
            ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n == 0) ended = true;
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Whether a byte or the end arrives within the wait.
    bool readable(std::chrono::milliseconds wait) {
        pollfd ready{fd_, POLLIN, 0};
        return ::poll(&ready, 1, static_cast<int>(wait.count())) > 0;
    }
    void reset() {
        linger option{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
        close();
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    bool ended = false; // the server closed its side, rather than the read timing out

private:
    int fd_ = -1;
};

class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/quindle-share-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// A running server over a file, an empty file and a folder, on 127.0.0.1.
class ShareServer : public ::testing::Test {
protected:
    void SetUp() override { start(30s); }

    void start(std::chrono::steady_clock::duration idle) {
        // Larger than the server's largest send buffer, so a cut-off download stays unfinished.
        data = randomBytes(12000000, 7);
        writeFile(scratch.path / "数据 1.bin", data);
        writeFile(scratch.path / "empty.txt", "");
        writeFile(scratch.path / "相册" / "a.jpg", randomBytes(70000, 8));
        writeFile(scratch.path / "相册" / "inner" / "b.txt", "b");
        std::vector<SharedItem> items;
        for (const char* name : {"数据 1.bin", "empty.txt", "相册"})
            items.push_back(*describeItem((scratch.path / name).string()));
        server = std::make_unique<DownloadServer>(items, idle);
        DownloadServer::Events events;
        events.downloaded = [this](std::size_t item) {
            std::lock_guard lock(mutex);
            downloads.push_back(item);
            changed.notify_all();
        };
        auto started = server->start("127.0.0.1", events);
        ASSERT_TRUE(std::holds_alternative<std::string>(started));
        address = std::get<std::string>(started);
        const std::string rest = address.substr(std::string("http://127.0.0.1:").size());
        port = static_cast<std::uint16_t>(std::stoi(rest));
        prefix = rest.substr(rest.find('/'));
        authority = "127.0.0.1:" + std::to_string(port);
    }

    std::string get(const std::string& target, const std::string& extra = "") {
        return test::exchange(port,
                              "GET " + target + " HTTP/1.1\r\nHost: " + authority + "\r\n" + extra + "\r\n");
    }

    // The completed downloads reported so far, after a round trip through the work queue: a
    // connection reports as it ends, in the work that closes its socket, so every download whose
    // end a client has seen has been reported by then.
    std::vector<std::size_t> settledDownloads() {
        server->items();
        std::lock_guard lock(mutex);
        return downloads;
    }

    // Waits (bounded) for count reports of completed downloads.
    std::vector<std::size_t> waitForDownloads(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 10s, [&] { return downloads.size() >= count; });
        return downloads;
    }

    Scratch scratch;
    std::string data;
    std::string address;
    std::string prefix;
    std::string authority;
    std::uint16_t port = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::size_t> downloads;
    // Last, so it stops first: its work thread reports into the members above until it has.
    std::unique_ptr<DownloadServer> server;
};

} // namespace

TEST_F(ShareServer, AddressCarriesAFreshToken) {
    EXPECT_EQ(prefix.size(), 34u);
    EXPECT_EQ(prefix.find_first_not_of("0123456789abcdef", 1), 33u) << prefix;
}

// Every check before the route is the upload server's: the shared table of heads, less its
// route rows (each server routes its own way), through the live download server.
TEST_F(ShareServer, RefusesEveryHeadOfTheSharedTableLikeTheUploadServer) {
    int checked = 0;
    for (const auto& row : headcases::headCases) {
        const auto* refusal = std::get_if<Refusal>(&row.expected);
        if (refusal && (*refusal == headcases::noSuchRoute || *refusal == headcases::pageWithBody)) continue;
        if (!refusal && std::get<UploadRoute>(row.expected) != UploadRoute::page) continue;
        const std::string answer =
            test::exchange(port, headcases::renderHead(row.head, authority, prefix) + "\r\n\r\n");
        // A HEAD is refused as GET would be, without the body.
        if (refusal && row.head.starts_with("HEAD "))
            EXPECT_EQ(answer, headOnly(buildResponse(refusal->status, refusal->message))) << row.label;
        else if (refusal)
            EXPECT_EQ(answer, buildResponse(refusal->status, refusal->message)) << row.label;
        else
            EXPECT_EQ(parse(answer).body, downloadPage(server->items())) << row.label;
        ++checked;
    }
    EXPECT_GT(checked, 80);
    const std::string host = "Host: " + authority + "\r\n";
    EXPECT_EQ(test::exchange(port, "GET " + prefix + " HTTP/1.1\r\n" + host +
                                       "X: " + std::string(16384, 'a') + "\r\n\r\n"),
              buildResponse(431, messages::headTooLarge));
    EXPECT_EQ(get(prefix + "files/3/x"), buildResponse(404, messages::noSuchFile));
}

TEST_F(ShareServer, EveryMethodButGetAndHeadIsRefusedAndNothingIsCounted) {
    const std::string file = prefix + "files/1/empty.txt";
    for (const std::string method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
        for (const std::string& target : {prefix, file, prefix + "upload?name=x"}) {
            EXPECT_EQ(test::exchange(port, method + " " + target + " HTTP/1.1\r\nHost: " + authority +
                                               "\r\nContent-Length: 0\r\n\r\n"),
                      buildResponse(404, messages::noSuchRoute))
                << method << " " << target;
        }
    }
    // Reports arrive in order: the GET's is the first, so none of the above counted.
    EXPECT_EQ(parse(get(file)).statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(waitForDownloads(1), (std::vector<std::size_t>{1}));
}

TEST_F(ShareServer, TwoClientsAtOnceGetTheSameFileAndTheSameZipAndBothAreCounted) {
    for (const std::string target :
         {"files/0/%E6%95%B0%E6%8D%AE%201.bin", "files/2/%E7%9B%B8%E5%86%8C.zip"}) {
        RawClient first(port);
        RawClient second(port);
        const std::string request = "GET " + prefix + target + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
        ASSERT_TRUE(first.send(request));
        ASSERT_TRUE(second.send(request));
        // Both are under way before either is read to its end.
        std::string a = first.read(30000);
        std::string b = second.read(30000);
        ASSERT_GE(a.size(), 30000u) << target;
        ASSERT_GE(b.size(), 30000u) << target;
        a += first.read(std::size_t{64} << 20);
        b += second.read(std::size_t{64} << 20);
        Answer one = parse(a);
        Answer two = parse(b);
        EXPECT_EQ(one.statusLine, "HTTP/1.1 200 OK") << target;
        EXPECT_EQ(two.statusLine, "HTTP/1.1 200 OK") << target;
        if (target.ends_with(".bin")) {
            EXPECT_TRUE(one.body == data);
            EXPECT_TRUE(two.body == data);
        } else {
            const std::string archive = sizedBody(one);
            EXPECT_FALSE(archive.empty());
            EXPECT_TRUE(archive == sizedBody(two)) << "the two zips differ";
        }
    }
    auto counted = waitForDownloads(4);
    std::sort(counted.begin(), counted.end());
    EXPECT_EQ(counted, (std::vector<std::size_t>{0, 0, 2, 2}));
}

// The page and the refusals in the phone's language, the page's switch kept in a cookie, and the
// file itself untouched by any of it.
TEST_F(ShareServer, SpeaksThePhonesLanguage) {
    Answer english = parse(get(prefix, "Accept-Language: en-GB,en;q=0.9\r\n"));
    EXPECT_EQ(english.body, downloadPage(server->items(), Language::english));
    EXPECT_NE(english.body.find("<h1>Files, saved to your phone.</h1>"), std::string::npos);
    EXPECT_EQ(english.headers.count("Set-Cookie"), 0u);
    EXPECT_EQ(parse(get(prefix, "Accept-Language: zh-HK,zh;q=0.8\r\n")).body,
              downloadPage(server->items(), Language::traditionalChinese));
    EXPECT_EQ(parse(get(prefix, "Cookie: quindle-lang=zh-TW\r\nAccept-Language: en\r\n")).body,
              downloadPage(server->items(), Language::traditionalChinese));

    Answer chosen = parse(get(prefix + "?lang=en", "Accept-Language: zh-CN\r\n"));
    EXPECT_EQ(chosen.body, downloadPage(server->items(), Language::english));
    EXPECT_EQ(chosen.headers["Set-Cookie"], "quindle-lang=en; Path=/; Max-Age=31536000; SameSite=Strict");
    Answer checked = parse(
        test::exchange(port, "HEAD " + prefix + "?lang=zh-TW HTTP/1.1\r\nHost: " + authority + "\r\n\r\n"));
    EXPECT_EQ(checked.headers["Set-Cookie"], "quindle-lang=zh-TW; Path=/; Max-Age=31536000; SameSite=Strict");
    EXPECT_EQ(checked.body, "");

    EXPECT_EQ(parse(get(prefix + "files/9/x", "Accept-Language: en\r\n")).body,
              R"({"message":"No such file"})");
    // Only the page takes a query, though a refusal still reads the language from it.
    EXPECT_EQ(parse(get(prefix + "files/0/x?lang=en")).body, R"({"message":"Not found"})");
    EXPECT_EQ(parse(get(prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin", "Accept-Language: en\r\n")).body,
              data);
}

TEST_F(ShareServer, ServesThePageAndFilesWholeOrInRanges) {
    Answer page = parse(get(prefix));
    EXPECT_EQ(page.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(page.headers["Content-Type"], "text/html; charset=utf-8");
    EXPECT_EQ(page.body, downloadPage(server->items()));

    Answer whole = parse(get(prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin"));
    EXPECT_EQ(whole.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(whole.headers["Content-Type"], "application/octet-stream");
    EXPECT_EQ(whole.headers["Content-Length"], std::to_string(data.size()));
    EXPECT_EQ(whole.headers["Content-Disposition"],
              "attachment; filename=\"__ 1.bin\"; filename*=UTF-8''%E6%95%B0%E6%8D%AE%201.bin");
    EXPECT_EQ(whole.headers["Accept-Ranges"], "bytes");
    EXPECT_EQ(whole.headers["Content-Security-Policy"].substr(0, 18), "default-src 'none'");
    EXPECT_TRUE(whole.body == data);

    Answer middle = parse(get(prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin", "Range: bytes=1000-1999\r\n"));
    EXPECT_EQ(middle.statusLine, "HTTP/1.1 206 Partial Content");
    EXPECT_EQ(middle.headers["Content-Range"], "bytes 1000-1999/" + std::to_string(data.size()));
    EXPECT_EQ(middle.headers["Content-Length"], "1000");
    EXPECT_TRUE(middle.body == data.substr(1000, 1000));

    EXPECT_EQ(get(prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin",
                  "Range: bytes=" + std::to_string(data.size()) + "-\r\n"),
              buildResponse(416, messages::rangeNotSatisfiable, false,
                            "Content-Range: bytes */" + std::to_string(data.size())));

    Answer empty = parse(get(prefix + "files/1/empty.txt"));
    EXPECT_EQ(empty.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(empty.headers["Content-Length"], "0");
    EXPECT_EQ(empty.body, "");
    // Clients that always ask for a range get the empty file too.
    const std::string emptyAnswer = get(prefix + "files/1/empty.txt");
    EXPECT_EQ(get(prefix + "files/1/empty.txt", "Range: bytes=0-\r\n"), emptyAnswer);

    Answer end = parse(get(prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin", "Range: bytes=2999000-\r\n"));
    EXPECT_EQ(end.statusLine, "HTTP/1.1 206 Partial Content");
    EXPECT_TRUE(end.body == data.substr(2999000));

    Answer all = parse(get(prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin", "Range: bytes=0-\r\n"));
    EXPECT_EQ(all.statusLine, "HTTP/1.1 206 Partial Content");
    EXPECT_TRUE(all.body == data);

    // Only a whole item on one connection counts: the file, the empty one (three times), the
    // range of all of it; never a slice, even the one that ends with the last byte.
    EXPECT_EQ(settledDownloads(), (std::vector<std::size_t>{0, 1, 1, 1, 0}));
}

TEST_F(ShareServer, AFolderArrivesAsAZipOfItsTree) {
    Answer zip = parse(get(prefix + "files/2/%E7%9B%B8%E5%86%8C.zip"));
    EXPECT_EQ(zip.statusLine, "HTTP/1.1 200 OK");
    // Its length was worked out before the archive began, so the phone can show the progress.
    EXPECT_EQ(zip.headers.count("Transfer-Encoding"), 0u);
    EXPECT_EQ(zip.headers["Content-Length"], std::to_string(zip.body.size()));
    EXPECT_EQ(zip.headers["Content-Disposition"],
              "attachment; filename=\"__.zip\"; filename*=UTF-8''%E7%9B%B8%E5%86%8C.zip");
    const std::string archive = sizedBody(zip);
    ASSERT_FALSE(archive.empty());
    writeFile(scratch.path / "got.zip", archive);
    const fs::path out = scratch.path / "unpacked";
    fs::create_directories(out);
    ASSERT_EQ(
        std::system(
            ("unzip -qq '" + (scratch.path / "got.zip").string() + "' -d '" + out.string() + "'").c_str()),
        0);
    EXPECT_EQ(readFile(out / "a.jpg"), readFile(scratch.path / "相册" / "a.jpg"));
    EXPECT_EQ(readFile(out / "inner" / "b.txt"), "b");
    EXPECT_EQ(waitForDownloads(1), (std::vector<std::size_t>{2}));
}

// The walk that works out a zip's length reads the whole tree, which for a deep or wide one
// takes seconds: it runs apart from the queue that answers, so the page does not wait for it.
// Here the walk queue is held, so the zip's walk cannot end while the page is asked for.
TEST_F(ShareServer, ThePageIsAnsweredWhileAFolderIsWalked) {
    std::promise<void> release;
    server->walkQueue().post([held = release.get_future().share()] { held.wait(); });
    struct Release {
        std::promise<void>& promise;
        bool done = false;
        void operator()() {
            if (!std::exchange(done, true)) promise.set_value();
        }
        ~Release() { (*this)(); }
    } releaseWalk{release};

    RawClient zip(port);
    ASSERT_TRUE(zip.send("GET " + prefix + "files/2/%E7%9B%B8%E5%86%8C.zip HTTP/1.1\r\nHost: " + authority +
                         "\r\n\r\n"));
    EXPECT_FALSE(zip.readable(500ms)) << "the zip was answered before its walk could run";
    EXPECT_EQ(parse(get(prefix)).body, downloadPage(server->items()));

    releaseWalk();
    const Answer answer = parse(zip.read(std::size_t{1} << 20));
    ASSERT_TRUE(zip.ended);
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 OK");
    EXPECT_FALSE(sizedBody(answer).empty());
}

TEST_F(ShareServer, ACutOffDownloadIsNotCountedAndResumesWithARange) {
    RawClient client(port);
    ASSERT_TRUE(client.send(
        "GET " + prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin HTTP/1.1\r\nHost: " + authority + "\r\n\r\n"));
    std::string first = client.read(200000);
    client.reset();
    Answer cut = parse(first);
    ASSERT_EQ(cut.statusLine, "HTTP/1.1 200 OK");
    ASSERT_LT(cut.body.size(), data.size());
    const std::size_t have = cut.body.size();

    Answer rest =
        parse(get(prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin",
                  "Range: bytes=" + std::to_string(have) + "-\r\nIf-Range: " + cut.headers["ETag"] + "\r\n"));
    EXPECT_EQ(rest.statusLine, "HTTP/1.1 206 Partial Content");
    EXPECT_TRUE(cut.body + rest.body == data);
    // Neither part is the whole file on one connection.
    EXPECT_TRUE(settledDownloads().empty());
}

// Over a real socket, where the bytes go out straight from the file: a file cut short while it
// is being sent ends the download early instead of leaving the phone waiting, and it is not
// counted.
TEST_F(ShareServer, AFileThatShrinksWhileSentEndsTheDownloadShort) {
    RawClient client(port);
    ASSERT_TRUE(client.send(
        "GET " + prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin HTTP/1.1\r\nHost: " + authority + "\r\n\r\n"));
    std::string got = client.read(100000);
    ASSERT_EQ(parse(got).statusLine, "HTTP/1.1 200 OK");
    fs::resize_file(scratch.path / "数据 1.bin", 1000000);
    got += client.read(data.size() + 100000);
    EXPECT_TRUE(client.ended);
    Answer cut = parse(got);
    EXPECT_EQ(cut.headers["Content-Length"], std::to_string(data.size()));
    EXPECT_LT(cut.body.size(), data.size());
    EXPECT_TRUE(cut.body.substr(0, 65536) == data.substr(0, 65536));
    EXPECT_TRUE(settledDownloads().empty());
}

TEST_F(ShareServer, AnItemThatVanishedOrBecameALinkIsNotServed) {
    const std::string noFile = buildResponse(404, messages::noSuchFile);
    fs::remove(scratch.path / "empty.txt");
    EXPECT_EQ(get(prefix + "files/1/empty.txt"), noFile);
    writeFile(scratch.path / "other.txt", "other");
    fs::create_symlink("other.txt", scratch.path / "empty.txt");
    EXPECT_EQ(get(prefix + "files/1/empty.txt"), noFile);
    fs::rename(scratch.path / "相册", scratch.path / "moved");
    fs::create_symlink("moved", scratch.path / "相册");
    EXPECT_EQ(get(prefix + "files/2/%E7%9B%B8%E5%86%8C.zip"), noFile);
}

// A server of its own over the items, for tests that need other items than the fixture's.
class ItemServer {
public:
    explicit ItemServer(std::vector<SharedItem> items, DownloadServer::Events events = {})
        : server(std::move(items)) {
        auto started = server.start("127.0.0.1", std::move(events));
        if (!std::holds_alternative<std::string>(started)) return;
        const std::string rest =
            std::get<std::string>(started).substr(std::string("http://127.0.0.1:").size());
        port = static_cast<std::uint16_t>(std::stoi(rest));
        prefix = rest.substr(rest.find('/'));
    }
    std::string get(const std::string& target) {
        return test::exchange(port, "GET " + prefix + target +
                                        " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
    }

    DownloadServer server;
    std::uint16_t port = 0;
    std::string prefix;
};

// What a share serves is the file or folder that was shared: renaming a parent folder away and
// putting a link to another folder in its place leads nowhere.
TEST_F(ShareServer, AParentFolderSwappedForALinkServesNothing) {
    writeFile(scratch.path / "parent" / "f.txt", "shared");
    writeFile(scratch.path / "parent" / "dir" / "in.txt", "shared");
    writeFile(scratch.path / "other" / "f.txt", "not shared");
    writeFile(scratch.path / "other" / "dir" / "secret.txt", "not shared");
    ItemServer share({*describeItem((scratch.path / "parent" / "f.txt").string()),
                      *describeItem((scratch.path / "parent" / "dir").string())});
    ASSERT_NE(share.port, 0);
    EXPECT_EQ(parse(share.get("files/0/f.txt")).body, "shared");

    fs::rename(scratch.path / "parent", scratch.path / "parent-old");
    fs::create_symlink("other", scratch.path / "parent");
    const std::string noFile = buildResponse(404, messages::noSuchFile);
    EXPECT_EQ(share.get("files/0/f.txt"), noFile);
    EXPECT_EQ(share.get("files/1/dir.zip"), noFile);

    // The shared ones brought back: served again.
    fs::remove(scratch.path / "parent");
    fs::rename(scratch.path / "parent-old", scratch.path / "parent");
    EXPECT_EQ(parse(share.get("files/0/f.txt")).body, "shared");
}

// A folder holding a GBK name, and a file whose own name is Latin-1: the page and the
// download name read as UTF-8, and both arrive.
TEST_F(ShareServer, NamesThatAreNotUtf8AreServedReadable) {
    writeFile(scratch.path / "caf\xE9.txt", "latin-1");
    writeFile(scratch.path / "旧" / "\xD5\xD5\xC6\xAC.jpg", "gbk");
    ItemServer share({*describeItem((scratch.path / "caf\xE9.txt").string()),
                      *describeItem((scratch.path / "旧").string())});
    ASSERT_NE(share.port, 0);
    EXPECT_EQ(share.server.items()[0].name, "café.txt");
    EXPECT_NE(parse(share.get("")).body.find(">café.txt<"), std::string::npos);
    Answer file = parse(share.get("files/0/caf%C3%A9.txt"));
    EXPECT_EQ(file.body, "latin-1");
    EXPECT_EQ(file.headers["Content-Disposition"],
              "attachment; filename=\"caf_.txt\"; filename*=UTF-8''caf%C3%A9.txt");

    Answer zip = parse(share.get("files/1/%E6%97%A7.zip"));
    ASSERT_EQ(zip.statusLine, "HTTP/1.1 200 OK");
    const std::string archive = sizedBody(zip);
    ASSERT_GT(archive.size(), 22u);
    EXPECT_NE(archive.find("ÕÕÆ¬.jpg"), std::string::npos);
    EXPECT_EQ(archive.substr(archive.size() - 22, 4), std::string("PK\x05\x06", 4));
}

// The body of a chunked answer, or "" when its framing is broken or it has no last chunk.
std::string unchunked(const Answer& answer) {
    if (answer.headers.count("Content-Length") != 0) return {};
    std::string body;
    for (std::size_t at = 0;;) {
        const std::size_t line = answer.body.find("\r\n", at);
        if (line == std::string::npos) return {};
        const std::size_t size = std::stoul(answer.body.substr(at, line - at), nullptr, 16);
        if (answer.body.compare(line + 2 + size, 2, "\r\n") != 0) return {};
        if (size == 0) return line + 4 == answer.body.size() ? body : std::string();
        body += answer.body.substr(line + 2, size);
        at = line + 2 + size + 2;
    }
}

// The zip's length is promised only while the prediction is exactly what libarchive writes;
// under a libarchive whose layout changed (a skewed prediction), folders go out chunked again,
// whole and readable.
TEST_F(ShareServer, AFolderGoesChunkedWhenThePredictedLengthIsNotLibarchives) {
    for (const std::int64_t skew : {0, 1, -40}) {
        std::optional<ZipLayoutSkew> skewed;
        if (skew != 0) skewed.emplace(skew);
        ItemServer share({*describeItem((scratch.path / "相册").string())});
        ASSERT_NE(share.port, 0);
        Answer zip = parse(share.get("files/0/%E7%9B%B8%E5%86%8C.zip"));
        ASSERT_EQ(zip.statusLine, "HTTP/1.1 200 OK") << skew;
        EXPECT_EQ(zip.headers.count("Transfer-Encoding"), skew == 0 ? 0u : 1u) << skew;
        const std::string archive = skew == 0 ? sizedBody(zip) : unchunked(zip);
        ASSERT_GT(archive.size(), 70000u) << skew;
        writeFile(scratch.path / "got.zip", archive);
        EXPECT_EQ(
            std::system(("unzip -tqq '" + (scratch.path / "got.zip").string() + "' >/dev/null").c_str()), 0)
            << skew;
    }
}

// What download managers and link checkers ask first: HEAD gets the very head GET gets (its
// length, validators and name included) and no body, the connection then ends cleanly, and
// nothing is counted as downloaded.
TEST_F(ShareServer, HeadGetsTheHeadOfGetAndNoBody) {
    std::atomic<int> counted = 0;
    DownloadServer::Events events;
    events.downloaded = [&counted](std::size_t) { ++counted; };
    const SharedItem text = textItem("你好", 1);
    ItemServer share({*describeItem((scratch.path / "数据 1.bin").string()),
                      *describeItem((scratch.path / "相册").string()), text},
                     events);
    ASSERT_NE(share.port, 0);
    const std::string file = "files/0/%E6%95%B0%E6%8D%AE%201.bin";
    struct Row {
        const char* label;
        std::string target;
        std::string extra;
        std::string statusLine;
    };
    const Row rows[] = {
        {"the page", "", "", "HTTP/1.1 200 OK"},
        {"a file", file, "", "HTTP/1.1 200 OK"},
        {"a range of a file", file, "Range: bytes=10-99\r\n", "HTTP/1.1 206 Partial Content"},
        {"a range past the end", file, "Range: bytes=99999999-\r\n", "HTTP/1.1 416 Range Not Satisfiable"},
        {"a stale validator", file, "If-Match: \"old\"\r\n", "HTTP/1.1 412 Precondition Failed"},
        {"a zip", "files/1/%E7%9B%B8%E5%86%8C.zip", "", "HTTP/1.1 200 OK"},
        {"a text", "files/2/" + percentEncode(downloadName(text), "."), "", "HTTP/1.1 200 OK"},
        {"no such file", "files/9/x", "", "HTTP/1.1 404 Not Found"},
        {"no such route", "upload?name=x", "", "HTTP/1.1 404 Not Found"},
    };
    const std::string host = "Host: 127.0.0.1:" + std::to_string(share.port) + "\r\n";
    std::vector<std::string> heads;
    for (const auto& row : rows) {
        RawClient client(share.port);
        ASSERT_TRUE(
            client.send("HEAD " + share.prefix + row.target + " HTTP/1.1\r\n" + host + row.extra + "\r\n"));
        heads.push_back(client.read(std::size_t{64} << 20));
        EXPECT_TRUE(client.ended) << row.label;
    }
    share.server.items(); // every report is in once the queue has gone round
    EXPECT_EQ(counted, 0);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const std::string whole = test::exchange(share.port, "GET " + share.prefix + row.target +
                                                                 " HTTP/1.1\r\n" + host + row.extra + "\r\n");
        const std::size_t end = whole.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << row.label;
        EXPECT_EQ(parse(whole).statusLine, row.statusLine) << row.label;
        EXPECT_EQ(heads[i], whole.substr(0, end + 4)) << row.label;
        EXPECT_NE(whole.size(), end + 4) << row.label << ": GET's body is not empty";
    }
    Answer fileHead = parse(heads[1]);
    EXPECT_EQ(fileHead.headers["Content-Length"], std::to_string(data.size()));
    EXPECT_EQ(fileHead.headers["Accept-Ranges"], "bytes");
    EXPECT_EQ(fileHead.headers.count("ETag"), 1u);
    EXPECT_EQ(fileHead.headers.count("Last-Modified"), 1u);
    EXPECT_EQ(fileHead.headers.count("Content-Disposition"), 1u);
}

// A resume that names the file as it was (its ETag, or its Last-Modified date) gets 412 once the
// file changed, so the client starts over instead of splicing old and new bytes; named as it is,
// it goes on. Whatever the Range, and before it.
TEST_F(ShareServer, IfMatchAndIfUnmodifiedSinceStopAResumeOfAChangedFile) {
    const fs::path path = scratch.path / "数据 1.bin";
    // A day old: the date before the rewrite is seconds before the one after it.
    fs::last_write_time(path, fs::last_write_time(path) - 24h);
    const std::string file = prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin";
    const std::string zip = prefix + "files/2/%E7%9B%B8%E5%86%8C.zip";
    auto head = [&](const std::string& target) {
        return parse(test::exchange(port, "HEAD " + target + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n"));
    };
    const Answer before = head(file);
    const std::string changed = randomBytes(data.size(), 17);
    ASSERT_TRUE(rewriteInPlace(path, changed));
    const Answer after = head(file);
    const std::string oldTag = before.headers.at("ETag"), newTag = after.headers.at("ETag");
    const std::string oldDate = before.headers.at("Last-Modified"),
                      newDate = after.headers.at("Last-Modified");
    ASSERT_NE(oldTag, newTag);
    ASSERT_NE(oldDate, newDate);

    const std::string resume = "Range: bytes=1000-\r\n";
    const std::string failed = buildResponse(412, messages::itemChanged);
    struct Row {
        const char* label;
        std::string target;
        std::string extra;
        std::string statusLine;
        std::string body; // of a file's answer
    };
    const Row rows[] = {
        {"current tag", file, "If-Match: " + newTag + "\r\n", "HTTP/1.1 200 OK", changed},
        {"current tag, resumed", file, "If-Match: " + newTag + "\r\n" + resume,
         "HTTP/1.1 206 Partial Content", changed.substr(1000)},
        {"any tag, resumed", file, "If-Match: *\r\n" + resume, "HTTP/1.1 206 Partial Content",
         changed.substr(1000)},
        {"stale tag", file, "If-Match: " + oldTag + "\r\n", "", failed},
        {"stale tag, resumed", file, "If-Match: " + oldTag + "\r\n" + resume, "", failed},
        {"stale tag, past the end", file, "If-Match: " + oldTag + "\r\nRange: bytes=99999999-\r\n", "",
         failed},
        {"current date", file, "If-Unmodified-Since: " + newDate + "\r\n", "HTTP/1.1 200 OK", changed},
        {"current date, resumed", file, "If-Unmodified-Since: " + newDate + "\r\n" + resume,
         "HTTP/1.1 206 Partial Content", changed.substr(1000)},
        {"stale date", file, "If-Unmodified-Since: " + oldDate + "\r\n", "", failed},
        {"stale date, resumed", file, "If-Unmodified-Since: " + oldDate + "\r\n" + resume, "", failed},
        {"stale date under a current tag", file,
         "If-Match: " + newTag + "\r\nIf-Unmodified-Since: " + oldDate + "\r\n" + resume,
         "HTTP/1.1 206 Partial Content", changed.substr(1000)},
        {"current date under a stale tag", file,
         "If-Match: " + oldTag + "\r\nIf-Unmodified-Since: " + newDate + "\r\n" + resume, "", failed},
        // As before: a stale If-Range turns the resume into the whole new file.
        {"stale If-Range", file, "If-Range: " + oldTag + "\r\n" + resume, "HTTP/1.1 200 OK", changed},
        // A zip has no tag to match and no date to compare.
        {"a zip under a tag", zip, "If-Match: " + newTag + "\r\n", "",
         buildResponse(412, messages::itemChanged)},
        {"a zip under any tag", zip, "If-Match: *\r\n", "HTTP/1.1 200 OK", ""},
        {"a zip under a stale date", zip, "If-Unmodified-Since: " + oldDate + "\r\n", "HTTP/1.1 200 OK", ""},
    };
    for (const auto& row : rows) {
        const std::string answer = get(row.target, row.extra);
        if (row.statusLine.empty()) {
            EXPECT_EQ(answer, row.body) << row.label;
            continue;
        }
        const Answer got = parse(answer);
        EXPECT_EQ(got.statusLine, row.statusLine) << row.label;
        if (row.target == file) {
            EXPECT_TRUE(sizedBody(got) == row.body) << row.label << ": wrong bytes";
        } else {
            EXPECT_FALSE(sizedBody(got).empty()) << row.label;
        }
    }
}

// An editor that rewrites a file at the same size while a phone downloads it, in itself or inside
// a folder's zip: the phone gets fewer bytes than promised and then the end, a failed download it
// starts over, never a whole-looking file or archive of old and new bytes.
TEST_F(ShareServer, AFileRewrittenWhileSentIsCutShort) {
    writeFile(scratch.path / "大" / "a.bin", randomBytes(data.size(), 18));
    writeFile(scratch.path / "大" / "z.txt", "last");
    ItemServer folder({*describeItem((scratch.path / "大").string())});
    ASSERT_NE(folder.port, 0);
    struct Row {
        const char* label;
        std::uint16_t port;
        std::string request;
        fs::path rewritten;
        // A file is checked after every piece, a zip's entry once its bytes are read.
        std::size_t shortBy;
    };
    const Row rows[] = {
        {"a file", port,
         "GET " + prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin HTTP/1.1\r\nHost: " + authority + "\r\n\r\n",
         scratch.path / "数据 1.bin", limits::sendPieceSize + 1},
        {"a file in a zip", folder.port,
         "GET " + folder.prefix +
             "files/0/%E5%A4%A7.zip HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(folder.port) + "\r\n\r\n",
         scratch.path / "大" / "a.bin", 1},
    };
    for (const auto& row : rows) {
        RawClient client(row.port);
        ASSERT_TRUE(client.send(row.request));
        std::string got = client.read(200000);
        ASSERT_EQ(parse(got).statusLine, "HTTP/1.1 200 OK") << row.label;
        ASSERT_TRUE(rewriteInPlace(row.rewritten, randomBytes(data.size(), 19))) << row.label;
        got += client.read(std::size_t{64} << 20);
        EXPECT_TRUE(client.ended) << row.label;
        Answer cut = parse(got);
        ASSERT_EQ(cut.headers.count("Content-Length"), 1u) << row.label;
        EXPECT_LE(cut.body.size() + row.shortBy, std::stoull(cut.headers["Content-Length"])) << row.label;
    }
    EXPECT_TRUE(settledDownloads().empty());
}

TEST_F(ShareServer, StopCutsOffLiveDownloadsAndKillsTheAddress) {
    const fs::path big = scratch.path / "数据 1.bin";
    fs::resize_file(big, 256 << 20);
    RawClient client(port);
    ASSERT_TRUE(client.send(
        "GET " + prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin HTTP/1.1\r\nHost: " + authority + "\r\n\r\n"));
    ASSERT_FALSE(client.read(65536).empty());
    server->stop();
    std::string rest = client.read(std::size_t{256} << 20);
    EXPECT_LT(rest.size(), std::size_t{200} << 20);
    LoopbackClient late(port);
    EXPECT_FALSE(late.connected());
    // Once stop() has returned the server reports nothing more: what it has not told is lost.
    EXPECT_TRUE(settledDownloads().empty());
}

class ShortIdleServer : public ShareServer {
protected:
    void SetUp() override { start(300ms); }
};

TEST_F(ShortIdleServer, IdleConnectionsAndStalledReadersAreClosed) {
    LoopbackClient silent(port, 5s);
    EXPECT_EQ(silent.readAll(), "");
    EXPECT_TRUE(silent.closedByPeer());

    fs::resize_file(scratch.path / "数据 1.bin", 256 << 20);
    RawClient stalled(port);
    ASSERT_TRUE(stalled.send(
        "GET " + prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin HTTP/1.1\r\nHost: " + authority + "\r\n\r\n"));
    std::string got = stalled.read(1000);
    ASSERT_EQ(parse(got).statusLine, "HTTP/1.1 200 OK");
    // The stalled reader's connection ends only by its idle timer: once the server holds no
    // connection any more, the timer has fired.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server->liveConnections() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(server->liveConnections(), 0u);
    got += stalled.read(std::size_t{257} << 20);
    EXPECT_LT(got.size(), std::size_t{200} << 20);
    EXPECT_TRUE(waitForDownloads(0).empty());
}

namespace {

// A connection without a network: hands over one request, keeps every send open until the test
// completes it, and records what it was asked. A file send takes at most window bytes, as a
// socket with little room would, and fails as the real one does when the file has ended.
class HeldConnection final : public Connection {
public:
    HeldConnection(WorkQueue& queue, std::string request) : queue_(queue), request_(std::move(request)) {}

    void setFailedHandler(std::function<void(std::error_code)>) override {}
    void start() override {}
    void receive(std::size_t, ReceiveHandler handler) override {
        if (delivered_) return;
        delivered_ = true;
        queue_.post([this, handler] {
            handler(std::span(reinterpret_cast<const std::uint8_t*>(request_.data()), request_.size()), false,
                    {});
        });
    }
    void send(std::string bytes, SendHandler handler) override {
        std::lock_guard lock(mutex);
        sent.push_back(std::move(bytes));
        pending.push_back(std::move(handler));
    }
    void sendFile(int fd, std::uint64_t offset, std::size_t count, FileSentHandler handler) override {
        std::string bytes(std::min(count, window), '\0');
        ssize_t got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        const std::size_t taken = bytes.size();
        std::lock_guard lock(mutex);
        fileSends.push_back({offset, count});
        sent.push_back(std::move(bytes));
        pending.push_back([handler, taken](std::error_code error) {
            if (!error && taken == 0) error = std::make_error_code(std::errc::io_error);
            handler(error ? 0 : taken, error);
        });
    }
    void cancel() override {
        std::lock_guard lock(mutex);
        cancelled = true;
    }

    std::mutex mutex;
    std::vector<std::string> sent;
    std::vector<SendHandler> pending;
    struct FileSend {
        std::uint64_t offset;
        std::size_t count;
    };
    std::vector<FileSend> fileSends;
    std::size_t window = 100000;
    bool cancelled = false;

private:
    WorkQueue& queue_;
    std::string request_;
    bool delivered_ = false;
};

struct HeldDownload {
    WorkQueue queue{"test.share"};
    std::shared_ptr<HeldConnection> connection;
    std::shared_ptr<DownloadConnection> download;
    std::mutex mutex;
    std::optional<std::optional<std::size_t>> finished;

    HeldDownload(std::vector<SharedItem> items, const std::string& target,
                 std::chrono::steady_clock::duration idle) {
        const std::string prefix = "/0123456789abcdef0123456789abcdef/";
        connection = std::make_shared<HeldConnection>(queue, "GET " + prefix + target +
                                                                 " HTTP/1.1\r\nHost: 127.0.0.1:9\r\n\r\n");
        auto content = std::make_shared<const ShareContent>(std::move(items), true);
        queue.runSync([&] {
            download = std::make_shared<DownloadConnection>(connection, queue, content, "127.0.0.1:9",
                                                            prefix.substr(1, 32), idle);
            download->setFinished([this](std::optional<std::size_t> item) {
                std::lock_guard lock(mutex);
                finished = item;
            });
            download->start();
        });
    }
    ~HeldDownload() {
        queue.runSync([&] { download->cancel(); });
    }

    // Runs everything already on the queue, and what that lines up in turn, a few rounds deep.
    void drain() {
        for (int round = 0; round < 4; ++round)
            queue.runSync([] {});
    }

    // Waits (bounded) until the connection has sent count pieces.
    bool waitForSends(std::size_t count) {
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard lock(connection->mutex);
                if (connection->sent.size() >= count) return true;
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    void completeSends() {
        std::vector<Connection::SendHandler> handlers;
        {
            std::lock_guard lock(connection->mutex);
            handlers.swap(connection->pending);
        }
        queue.runSync([&] {
            for (auto& handler : handlers)
                handler({});
        });
    }
    bool isFinished() {
        std::lock_guard lock(mutex);
        return finished.has_value();
    }
    // Waits (bounded) until the download has ended, then tells whether it ended uncounted with
    // the connection closed.
    bool endsUncounted() {
        for (int i = 0; i < 1000 && !isFinished(); ++i)
            std::this_thread::sleep_for(2ms);
        bool uncounted;
        {
            std::lock_guard lock(mutex);
            uncounted = finished.has_value() && !finished->has_value();
        }
        std::lock_guard lock(connection->mutex);
        return uncounted && connection->cancelled;
    }
};

} // namespace

// The next piece is read only once the previous one has gone out, so a slow phone never makes
// the server hold more than one piece of a file or an archive. A file goes out straight from
// its descriptor, each call taking up where the socket stopped taking bytes.
TEST(DownloadConnection, SendsOnePieceAtATime) {
    Scratch scratch;
    const std::string bytes = randomBytes(1000000, 9);
    writeFile(scratch.path / "f.bin", bytes);
    writeFile(scratch.path / "dir" / "a.bin", randomBytes(300000, 10));
    writeFile(scratch.path / "dir" / "b.bin", randomBytes(300000, 11));
    std::vector<SharedItem> items = {*describeItem((scratch.path / "f.bin").string()),
                                     *describeItem((scratch.path / "dir").string())};

    for (const std::string target : {"files/0/f.bin", "files/1/dir.zip"}) {
        const bool isFile = target == "files/0/f.bin";
        HeldDownload held(items, target, 30s);
        std::string answer;
        std::size_t pieces = 0;
        while (!held.isFinished()) {
            ASSERT_TRUE(held.waitForSends(pieces + 1)) << target;
            // Let the queue run everything the download had lined up, then check that
            // nothing more was sent while this piece is still out.
            held.drain();
            {
                std::lock_guard lock(held.connection->mutex);
                ASSERT_EQ(held.connection->sent.size(), pieces + 1) << target;
                ASSERT_EQ(held.connection->pending.size(), 1u);
                if (!isFile) {
                    EXPECT_LE(held.connection->sent.back().size(), limits::sendPieceSize + 4096);
                }
                answer += held.connection->sent.back();
            }
            ++pieces;
            held.completeSends();
        }
        EXPECT_TRUE(held.finished == std::optional<std::size_t>(isFile ? 0 : 1)) << target;
        if (isFile) {
            EXPECT_TRUE(parse(answer).body == bytes);
            // The head goes as bytes, then each file call asks for the rest from where the last
            // stopped, short of the last piece, which goes as bytes read and checked.
            const auto& calls = held.connection->fileSends;
            ASSERT_EQ(calls.size(), 10u);
            for (std::size_t i = 0; i < calls.size(); ++i) {
                EXPECT_EQ(calls[i].offset, i * held.connection->window);
                EXPECT_EQ(calls[i].count, std::min(limits::sendFilePieceSize,
                                                   bytes.size() - limits::sendPieceSize - calls[i].offset));
            }
            EXPECT_EQ(held.connection->sent.back().size(), limits::sendPieceSize);
        } else {
            EXPECT_GT(pieces, 10u);
            EXPECT_TRUE(held.connection->fileSends.empty());
            EXPECT_FALSE(sizedBody(parse(answer)).empty());
        }
    }
}

// The length was promised in the head: a file that shrinks under a download cuts it off, and
// it is not counted as downloaded.
TEST(DownloadConnection, AFileThatShrinksCutsTheDownload) {
    Scratch scratch;
    writeFile(scratch.path / "f.bin", randomBytes(1000000, 13));
    HeldDownload held({*describeItem((scratch.path / "f.bin").string())}, "files/0/f.bin", 30s);
    ASSERT_TRUE(held.waitForSends(1));
    held.completeSends(); // the head
    ASSERT_TRUE(held.waitForSends(2));
    fs::resize_file(scratch.path / "f.bin", 150000);
    held.completeSends(); // the first 100000 bytes, after which the change is seen
    EXPECT_TRUE(held.endsUncounted());
    std::lock_guard lock(held.connection->mutex);
    EXPECT_EQ(held.connection->sent.size(), 2u);
}

// The last bytes of a file are read and the file checked before they go: a small file rewritten
// at the same size after the head went out never arrives whole, new bytes under the old head.
TEST(DownloadConnection, AFileRewrittenBeforeItsLastPieceIsNotSent) {
    Scratch scratch;
    writeFile(scratch.path / "f.bin", randomBytes(50000, 15));
    HeldDownload held({*describeItem((scratch.path / "f.bin").string())}, "files/0/f.bin", 30s);
    ASSERT_TRUE(held.waitForSends(1)); // the head
    ASSERT_TRUE(rewriteInPlace(scratch.path / "f.bin", randomBytes(50000, 16)));
    held.completeSends();
    EXPECT_TRUE(held.endsUncounted());
    std::lock_guard lock(held.connection->mutex);
    EXPECT_EQ(held.connection->sent.size(), 1u);
}

// A folder's length is promised in the head too: a file in it that changes size before the
// archive reaches it cuts the download short of that length, uncounted, never a whole-looking
// archive of another length.
TEST(DownloadConnection, AFolderThatChangesAfterItsLengthWasSentCutsTheDownload) {
    Scratch scratch;
    writeFile(scratch.path / "dir" / "a.bin", randomBytes(300000, 14));
    writeFile(scratch.path / "dir" / "z.txt", "last");
    HeldDownload held({*describeItem((scratch.path / "dir").string())}, "files/0/dir.zip", 30s);
    ASSERT_TRUE(held.waitForSends(1));
    writeFile(scratch.path / "dir" / "z.txt", "last, and longer");
    std::string answer;
    for (std::size_t pieces = 1; !held.isFinished() && held.waitForSends(pieces); ++pieces) {
        {
            std::lock_guard lock(held.connection->mutex);
            answer += held.connection->sent.back();
        }
        held.completeSends();
        held.drain();
    }
    EXPECT_TRUE(held.endsUncounted());
    const Answer zip = parse(answer);
    EXPECT_EQ(zip.headers.count("Transfer-Encoding"), 0u);
    ASSERT_EQ(zip.headers.count("Content-Length"), 1u);
    EXPECT_GT(zip.body.size(), 300000u);
    EXPECT_LT(zip.body.size(), std::stoull(zip.headers.at("Content-Length")));
}

TEST(DownloadConnection, ASendThatNeverCompletesEndsAtTheIdleTimeout) {
    Scratch scratch;
    writeFile(scratch.path / "f.bin", randomBytes(1000000, 12));
    HeldDownload held({*describeItem((scratch.path / "f.bin").string())}, "files/0/f.bin", 200ms);
    ASSERT_TRUE(held.waitForSends(1));
    EXPECT_TRUE(held.endsUncounted());
    std::lock_guard lock(held.connection->mutex);
    EXPECT_EQ(held.connection->sent.size(), 1u);
}

TEST_F(ShareServer, AFifthDownloadWaitsForAFreePlaceAndGetsTheWholeFile) {
    const std::string file =
        "GET " + prefix + "files/0/%E6%95%B0%E6%8D%AE%201.bin HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
    // Four downloads under way, each stalled by a reader that has stopped for now.
    std::vector<std::unique_ptr<RawClient>> running;
    std::vector<std::string> begun;
    for (int i = 0; i < 4; ++i) {
        running.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(running.back()->send(file));
        begun.push_back(running.back()->read(65536));
        ASSERT_FALSE(begun.back().empty());
    }
    LoopbackClient fifth(port);
    ASSERT_TRUE(fifth.connected());
    ASSERT_TRUE(fifth.send(file));
    // One reads its file to the end, which frees its place.
    EXPECT_TRUE(sizedBody(parse(begun.front() + running.front()->read(data.size() * 2))) == data)
        << "the first download is not whole";
    const Answer answer = parse(fifth.readAll());
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 OK");
    EXPECT_TRUE(sizedBody(answer) == data) << "the fifth download is not whole";
}
