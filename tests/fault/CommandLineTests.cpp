// The terminal commands as a user runs them: --port, and what they print as phones connect.
// All on 127.0.0.1.

#include "tests/fault/ReceiveProcess.h"
#include "tests/support/LoopbackClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

// Runs the quindle binary as a child process and compares its exit status and printed lines with
// what a loopback client sees. Commands expected to end by themselves go through run, which
// gathers both output streams and the wait status. Receivers that keep serving are driven through
// ReceiveProcess, read line by line and ended with SIGTERM. HeldPort supplies a port number,
// either kept busy or released for the command to take. A receiver's port, path and authority are
// used only after waitUntilListening has succeeded.
extern char** environ;

using namespace std::chrono_literals;
using quindle::test::ReceiveProcess;

namespace {

// A socket listening on 127.0.0.1 at a port the system chose, closed at the end.
class HeldPort {
public:
    // The zeroed sin_port lets bind pick a free port, and getsockname reads the choice back. If
    // any call fails, port_ stays 0, which the tests assert against before using the number.
    HeldPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 1) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~HeldPort() { release(); }
    std::uint16_t port() const { return port_; }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        // Marks the socket as closed, so the destructor after an explicit release does not close
        // the same number again, which may by then belong to another descriptor.
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A failed pipe or spawn also leaves the status at -1, with empty output.
struct Finished {
    int status = -1; // wait status; -1 when the command did not end in time
    std::string output;
};

// Runs the quindle binary with arguments to its end (bounded), collecting stdout and stderr.
Finished run(std::vector<std::string> arguments) {
    Finished result;
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child, except for the two copies dup2 makes as
    // its stdout and stderr.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    arguments.insert(arguments.begin(), QUINDLE_BINARY);
    // These pointers lead into the strings of arguments, so the program name must be inserted
    // before they are taken and the vector left alone until the spawn.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, QUINDLE_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The parent's write end is closed by now. Were it still open, read would never report the end
    // of the output and the loop would last until the deadline.
    if (spawned == 0) {
        // One deadline covers both the reading and the wait for the status, and the time left is
        // computed anew each round, so output that trickles in cannot extend the 20 seconds.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd watch{pipeFds[0], POLLIN, 0};
            int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char buffer[4096];
            ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // Zero means that no write end is open any more, usually because the command has
            // exited.
            if (n <= 0) break;
            result.output.append(buffer, static_cast<std::size_t>(n));
        }
        // The output ends as the command exits; its status follows a moment later.
        while (::waitpid(pid, &result.status, WNOHANG) != pid) {
            // Past the deadline the child is killed and then reaped with a blocking wait, so
            // neither a process nor a zombie outlives the call.
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                result.status = -1;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
    ::close(pipeFds[0]);
    return result;
}

// Rules out -1 before the macros decode it. A child ended by a signal fails too, as WIFEXITED is
// false for it.
bool exitedWith(int status, int code) {
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

} // namespace

TEST(PortOption, ReceiveServesThePortAskedFor) {
    HeldPort probe;
    ASSERT_NE(probe.port(), 0);
    const std::uint16_t port = probe.port();
    // The receiver has to bind this very port, so the probe lets go of it first.
    probe.release();

    QTemporaryDir temp;
    ReceiveProcess process(temp.filePath("Quindle").toStdString(), {"--port", std::to_string(port)});
    ASSERT_TRUE(process.waitUntilListening());
    EXPECT_EQ(process.port(), port);
    EXPECT_NE(quindle::test::exchange(port, "GET " + process.path() +
                                                " HTTP/1.1\r\nHost: " + process.authority() + "\r\n\r\n")
                  .find("200 OK"),
              std::string::npos);
    process.signal(SIGTERM);
    EXPECT_TRUE(process.wait().has_value());
}

TEST(PortOption, APortInUseEndsEitherCommandWithStatusOne) {
    HeldPort held;
    ASSERT_NE(held.port(), 0);
    const std::string port = std::to_string(held.port());
    QTemporaryDir temp;
    const std::string file = temp.filePath("note.txt").toStdString();
    // The temporary stream is destroyed at the end of this statement, so the file is complete
    // before send runs.
    std::ofstream(file) << "hello";

    const std::vector<std::vector<std::string>> commands = {
        {"receive", "--bind", "127.0.0.1", "--dir", temp.filePath("Quindle").toStdString(), "--port", port},
        {"send", "--bind", "127.0.0.1", "--port", port, file},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        Finished finished = run(command);
        EXPECT_TRUE(exitedWith(finished.status, 1)) << "wait status " << finished.status << "\n"
                                                    << finished.output;
        // Status 1 alone is not enough: send also ends with it for a path it cannot read.
        EXPECT_NE(finished.output.find("端口 " + port + " 已被占用"), std::string::npos) << finished.output;
    }
}

// A path given in Latin-1 that leads nowhere is named as people read it; one that exists is
// shared (tests/share/send-curl.sh downloads it).
TEST(SendCommand, AnUnreadablePathIsNamedReadably) {
    QTemporaryDir temp;
    // The byte E9 is é in Latin-1 but not valid UTF-8 before a dot; the output is expected to hold
    // the UTF-8 é. The folder "gone" is never created.
    const std::string missing = temp.filePath("gone").toStdString() + "/caf\xE9.txt";
    Finished send = run({"send", "--bind", "127.0.0.1", missing});
    EXPECT_TRUE(exitedWith(send.status, 1)) << send.output;
    EXPECT_NE(send.output.find("无法读取：" + temp.filePath("gone").toStdString() + "/café.txt"),
              std::string::npos)
        << send.output;
}

TEST(PortOption, ABadPortValueIsAUsageError) {
    QTemporaryDir temp;
    const std::string file = temp.filePath("note.txt").toStdString();
    std::ofstream(file) << "hello";
    // 65536 is one more than a 16-bit port can hold; the others are negative, followed by a stray
    // letter, empty, or no number. Each must give status 2, unlike the 1 of a busy port.
    for (const char* value : {"65536", "-1", "8080x", "", "port"}) {
        SCOPED_TRACE(value);
        Finished receive = run({"receive", "--bind", "127.0.0.1", "--port", value});
        EXPECT_TRUE(exitedWith(receive.status, 2)) << receive.output;
        EXPECT_NE(receive.output.find("用法：quindle receive"), std::string::npos) << receive.output;
        Finished send = run({"send", "--bind", "127.0.0.1", "--port", value, file});
        EXPECT_TRUE(exitedWith(send.status, 2)) << send.output;
        EXPECT_NE(send.output.find("用法：quindle send"), std::string::npos) << send.output;
    }
}

TEST(ConnectedPhones, ReceivePrintsAPhoneOnceWhenItOpensThePage) {
    QTemporaryDir temp;
    ReceiveProcess process(temp.filePath("Quindle").toStdString());
    ASSERT_TRUE(process.waitUntilListening());
    const std::string page =
        "GET " + process.path() + " HTTP/1.1\r\nHost: " + process.authority() + "\r\n\r\n";
    const std::string badToken =
        "GET /0123456789abcdef0123456789abcdef/ HTTP/1.1\r\nHost: " + process.authority() + "\r\n\r\n";
    // A refused request first: had it counted, its line would come before the page's.
    EXPECT_EQ(quindle::test::exchange(process.port(), badToken).find("200 OK"), std::string::npos);
    EXPECT_NE(quindle::test::exchange(process.port(), page).find("200 OK"), std::string::npos);
    EXPECT_NE(quindle::test::exchange(process.port(), page).find("200 OK"), std::string::npos);
    // The upload comes last, so its line marks where the collecting below can stop.
    auto upload = "POST " + process.path() + "upload?name=a.txt HTTP/1.1\r\nHost: " + process.authority() +
                  "\r\nContent-Length: 2\r\n\r\nok";
    EXPECT_NE(quindle::test::exchange(process.port(), upload).find("201 Created"), std::string::npos);

    std::vector<std::string> lines;
    // The condition doubles as a recorder: it keeps each line it is shown, up to and including the
    // one that ends the wait.
    auto saved = process.waitForLine([&](const std::string& line) {
        lines.push_back(line);
        return line.starts_with("已收到：");
    });
    ASSERT_TRUE(saved.has_value());
    const std::vector<std::string> connected = {"手机已连接：127.0.0.1"};
    std::vector<std::string> seen;
    for (const auto& line : lines)
        if (line.starts_with("手机已连接：")) seen.push_back(line);
    // Comparing whole lists checks the count and the address together: two page requests and an
    // upload must yield one line.
    EXPECT_EQ(seen, connected);
    process.signal(SIGTERM);
    EXPECT_TRUE(process.wait().has_value());
}

TEST(UploadProgress, ReceivePrintsOneLinePerUploadIntoALog) {
    // The output is a pipe here, not a terminal: each upload gets one line however long it takes.
    QTemporaryDir temp;
    ReceiveProcess process(temp.filePath("Quindle").toStdString());
    ASSERT_TRUE(process.waitUntilListening());
    quindle::test::LoopbackClient phone(process.port());
    phone.setNoDelay();
    // Only 1000 of the declared 4000 bytes go out, so the upload is still running when its first
    // line is awaited.
    ASSERT_TRUE(phone.send("POST " + process.path() +
                           "upload?name=b.bin HTTP/1.1\r\nHost: " + process.authority() +
                           "\r\nContent-Length: 4000\r\n\r\n" + std::string(1000, 'b')));
    auto first = process.waitForLine([](const std::string& line) { return line.starts_with("接收中："); });
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->starts_with("接收中：b.bin · ")) << *first;
    // The total comes from the declared length, 4000 bytes shown as 4 KB, not from the 1000 sent
    // so far.
    EXPECT_NE(first->find(" / 4 KB · "), std::string::npos) << *first;
    EXPECT_TRUE(first->ends_with(" · 来自 127.0.0.1")) << *first;
    // Over more than a second of progress, nothing more is printed for it until it is stored.
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(500ms);
        // Three rounds of 1000 bytes bring the body to exactly 4000, which completes the upload.
        ASSERT_TRUE(phone.send(std::string(1000, 'b')));
    }
    EXPECT_NE(phone.readAll().find("201 Created"), std::string::npos);
    std::vector<std::string> more;
    ASSERT_TRUE(process.waitForLine([&](const std::string& line) {
        if (line.starts_with("接收中：")) more.push_back(line);
        return line.starts_with("已收到：");
    }));
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(more.empty()) << more.front();
    process.signal(SIGTERM);
    EXPECT_TRUE(process.wait().has_value());
}
