/*
 * Runs the receiver binary as a child process and watches it from outside through a stdout pipe,
 * signals, its wait status and /proc. A listening wait has to succeed before the port and path
 * mean anything, since both are parsed from the child's output. The pid is the shared state: once
 * the exit status is collected it becomes -1, which turns later signals, waits and the
 * destructor's kill into no-ops.
 */
#include "tests/fault/ReceiveProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

extern char** environ;

namespace quindle::test {

// If the pipe or the spawn fails, pid_ stays or becomes -1 and nothing is thrown; the caller
// notices when waitUntilListening returns false.
ReceiveProcess::ReceiveProcess(const std::string& directory, const std::vector<std::string>& extra) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the dup2 action below makes its stdout
    // copy without that flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::string binary = QUINDLE_BINARY;
    std::vector<std::string> arguments = {binary, "receive", "--bind", "127.0.0.1", "--dir", directory};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // These pointers refer into the strings of arguments, so that vector must not change until the
    // spawn has returned.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // posix_spawn, not fork: the test process already runs threads.
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    // The parent's write end has to be closed as well, or reading would never report end of file
    // after the child exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    output_ = pipeFds[0];
}

ReceiveProcess::~ReceiveProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
}

std::optional<std::string>
ReceiveProcess::waitForLine(const std::function<bool(const std::string&)>& condition,
                            std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Buffered lines are checked before the deadline, so even a zero timeout sees them.
        // Rejected lines are dropped for good; whatever follows a match stays in pending_ for the
        // next call.
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (condition(line)) return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (output_ < 0 || left.count() <= 0) return std::nullopt;
        pollfd watch{output_, POLLIN, 0};
        int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        // An interrupted poll goes round again with the remaining time worked out afresh, so
        // signals cannot stretch the timeout.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buffer[4096];
        ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool ReceiveProcess::waitUntilListening(std::chrono::milliseconds timeout) {
    static const std::regex address("^http://127\\.0\\.0\\.1:([0-9]+)(/[0-9a-f]{32}/)$");
    std::smatch parts;
    auto line =
        waitForLine([&](const std::string& text) { return std::regex_match(text, address); }, timeout);
    // Matched again because parts holds iterators into the string it matched, and *line outlives
    // them here.
    if (!line || !std::regex_match(*line, parts, address)) return false;
    port_ = static_cast<std::uint16_t>(std::stoi(parts[1]));
    path_ = parts[2];
    return true;
}

void ReceiveProcess::signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
}

std::optional<int> ReceiveProcess::wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // A reaped pid may be reused by the system, so it is forgotten at once.
            pid_ = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

std::size_t ReceiveProcess::openDescriptors() const {
    std::size_t count = 0;
    std::string folder = "/proc/" + std::to_string(pid_) + "/fd";
    if (DIR* dir = ::opendir(folder.c_str())) {
        // Skips "." and ".."; a child already reaped has no such folder and counts as 0.
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(dir);
    }
    return count;
}

std::size_t ReceiveProcess::residentKilobytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
        // Drops the rest of the line so that the next word read is a key again.
        status.ignore(4096, '\n');
    }
    return 0;
}

} // namespace quindle::test
