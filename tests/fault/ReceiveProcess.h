#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quindle::test {

// `quindle receive --bind 127.0.0.1 --dir DIR [EXTRA…]` as a child process whose output is read
// line by line; every wait is bounded. A child still running at the end is killed.
class ReceiveProcess {
public:
    explicit ReceiveProcess(const std::string& directory, const std::vector<std::string>& extra = {});
    ~ReceiveProcess();
    ReceiveProcess(const ReceiveProcess&) = delete;
    ReceiveProcess& operator=(const ReceiveProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The first output line that satisfies the condition, or nothing once the time is up
    // or the output ends.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& condition,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits for the upload address and keeps its parts.
    bool waitUntilListening(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::uint16_t port() const { return port_; }
    std::string authority() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string path() const { return path_; } // "/" + token + "/"

    void signal(int number);
    // The wait status once the child has ended, or nothing if it is still running after timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // Open descriptors and resident memory of the child, read from /proc.
    std::size_t openDescriptors() const;
    std::size_t residentKilobytes() const;

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
    std::uint16_t port_ = 0;
    std::string path_;
};

} // namespace quindle::test
