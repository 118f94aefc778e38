// The terminal receiver under a bounded load on 127.0.0.1: many short requests in a
// row, bursts of connections far beyond the table, and afterwards the same descriptors
// and about the same memory as before.

#include "tests/fault/ReceiveProcess.h"
#include "tests/support/LoopbackClient.h"
#include "http/Response.h"
#include "upload/UploadPage.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using quindle::test::LoopbackClient;
using quindle::test::ReceiveProcess;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's own bookkeeping (quarantined memory, shadow) grows with the work done.
constexpr bool memoryIsComparable = false;
#else
constexpr bool memoryIsComparable = true;
#endif

constexpr std::size_t clients = 4; // the table's size: none of them is ever turned away
constexpr std::size_t burstSize = 50;
constexpr std::size_t bursts = 5;
constexpr auto loadTime = 10s;
constexpr int requestsPerClient = 5000;
constexpr int uploadEvery = 50; // every so many requests of a client is a small upload
constexpr std::size_t memoryGrowthKilobytes = 4 << 10;

struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quindle-load-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

struct BurstResult {
    std::size_t answered = 0;
    std::vector<std::string> other;

    void add(const std::string& reply, const std::string& page) {
        if (reply == page) {
            ++answered;
        } else {
            other.push_back(reply.empty() ? "no answer" : reply.substr(0, 80));
        }
    }
};

// Fifty connections whose requests follow at once: those beyond the table wait for a place,
// so each is served whole.
BurstResult burstWithRequests(const ReceiveProcess& process, const std::string& request,
                              const std::string& page) {
    std::vector<std::unique_ptr<LoopbackClient>> connections;
    for (std::size_t i = 0; i < burstSize; ++i) {
        connections.push_back(std::make_unique<LoopbackClient>(process.port(), 10s));
        connections.back()->send(request);
    }
    BurstResult result;
    for (auto& connection : connections) {
        std::string reply = connection->connected() ? connection->readAll() : "not connected";
        result.add(reply, page);
    }
    return result;
}

int connectLoopback(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Fifty connections held open, silent, while the table is full; then all of them send their
// request. The server takes the waiting ones in turn as places free: every one is answered.
BurstResult burstThenRequests(const ReceiveProcess& process, const std::string& request,
                              const std::string& page) {
    std::vector<pollfd> sockets;
    for (std::size_t i = 0; i < burstSize; ++i)
        sockets.push_back({connectLoopback(process.port()), POLLRDHUP, 0});
    BurstResult result;
    for (auto& socket : sockets) {
        if (socket.fd < 0) {
            result.other.push_back("not connected");
            continue;
        }
        ::send(socket.fd, request.data(), request.size(), MSG_NOSIGNAL);
        timeval limit{10, 0};
        ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string reply;
        char buffer[65536];
        ssize_t n;
        while ((n = ::recv(socket.fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
        result.add(reply, page);
        ::close(socket.fd);
    }
    return result;
}

std::string upload(const ReceiveProcess& process, const std::string& name, const std::string& body) {
    return "POST " + process.path() + "upload?name=" + name + " HTTP/1.1\r\nHost: " + process.authority() +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

} // namespace

TEST(Load, ShortRequestsAndBurstsLeaveTheReceiverAtRest) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    ReceiveProcess process(folder.path + "/Quindle");
    ASSERT_TRUE(process.waitUntilListening());
    const std::string request =
        "GET " + process.path() + " HTTP/1.1\r\nHost: " + process.authority() + "\r\n\r\n";
    const std::string page = quindle::buildResponse(200, quindle::uploadPage(), true);

    // Whatever the first connections and the first burst set up stays; measure after them.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(quindle::test::exchange(process.port(), request), page);
    ASSERT_EQ(burstThenRequests(process, request, page).answered, burstSize);
    // At rest once the connections of the burst are gone: the count holds still.
    std::size_t descriptorsAtRest = process.openDescriptors();
    int unchanged = 0;
    ASSERT_TRUE(eventually([&] {
        const std::size_t now = process.openDescriptors();
        unchanged = now == descriptorsAtRest ? unchanged + 1 : 0;
        descriptorsAtRest = now;
        return unchanged >= 10;
    }));
    const std::size_t memoryAtRest = process.residentKilobytes();
    ASSERT_GT(descriptorsAtRest, 0u);

    // Short requests in a row. A client opens its next connection only after the server
    // closed the last one, so four clients never fill the table beyond its size.
    std::atomic<int> answered = 0;
    std::atomic<int> saved = 0;
    std::mutex mutex;
    std::vector<std::string> wrong;
    std::vector<std::thread> threads;
    auto deadline = std::chrono::steady_clock::now() + loadTime;
    for (std::size_t i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < requestsPerClient && std::chrono::steady_clock::now() < deadline; ++n) {
                std::string reply;
                std::string expected = page;
                if (n % uploadEvery == uploadEvery - 1) {
                    std::string name = "c" + std::to_string(i) + "-" + std::to_string(n) + ".txt";
                    reply = quindle::test::exchange(process.port(), upload(process, name, "load"));
                    expected = quindle::buildResponse(201, "已保存：" + name);
                    if (reply == expected) ++saved;
                } else {
                    reply = quindle::test::exchange(process.port(), request);
                }
                if (reply == expected) {
                    ++answered;
                } else {
                    std::lock_guard lock(mutex);
                    wrong.push_back(reply.substr(0, 80));
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<std::string>{});
    EXPECT_GT(saved, 0);
    std::printf("load: %d requests answered in a row by four clients, %d of them uploads\n", answered.load(),
                saved.load());
    // Every saved upload under its own name, no temporary file left.
    std::size_t stored = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path + "/Quindle")) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        ++stored;
    }
    EXPECT_EQ(stored, static_cast<std::size_t>(saved.load()));

    for (std::size_t round = 0; round < bursts; ++round) {
        SCOPED_TRACE("burst " + std::to_string(round));
        BurstResult held = burstThenRequests(process, request, page);
        EXPECT_EQ(held.answered, burstSize);
        EXPECT_EQ(held.other, std::vector<std::string>{});
        BurstResult immediate = burstWithRequests(process, request, page);
        EXPECT_EQ(immediate.answered, burstSize);
        EXPECT_EQ(immediate.other, std::vector<std::string>{});
    }

    EXPECT_TRUE(eventually([&] { return process.openDescriptors() == descriptorsAtRest; }))
        << process.openDescriptors() << " descriptors open, " << descriptorsAtRest << " at rest";
    std::size_t memoryAfter = process.residentKilobytes();
    std::printf("load: resident memory %zu kB at rest, %zu kB after\n", memoryAtRest, memoryAfter);
    if (memoryIsComparable) {
        EXPECT_LE(memoryAfter, memoryAtRest + memoryGrowthKilobytes);
    }

    process.signal(SIGTERM);
    auto status = process.wait();
    ASSERT_TRUE(status.has_value());
    // Under a sanitizer a leak found at exit makes this non-zero.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}
