#pragma once

#include "http/ConnectionTable.h"
#include "net/Listener.h"
#include "net/WorkQueue.h"
#include "upload/UnfinishedUploads.h"
#include "upload/UploadConnection.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quindle::test {

// The upload connection behind a real listener on 127.0.0.1, without the
// receiver around it: accepted connections are served as the receiver serves them (whole files
// synced and named on two commit queues taken in turn), and every end is recorded.
class UploadServer {
public:
    struct End {
        std::optional<ReceivedFile> file;
        std::optional<std::string> failure;
    };

    explicit UploadServer(std::string directory = "/nonexistent",
                          std::chrono::steady_clock::duration idleTimeout = std::chrono::seconds(30),
                          std::string token = "0123456789abcdef0123456789abcdef",
                          UnfinishedUploads::Caps caps = {});
    ~UploadServer();

    std::uint16_t port() const { return port_; }
    std::string authority() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string prefix() const { return "/" + token_ + "/"; }
    WorkQueue& queue() { return queue_; }
    // The language of the failures the connections report, as the receiver sets it.
    void setReportLanguage(Language language) { reportLanguage_ = language; }
    // The files in pieces the server holds; use it on the queue.
    UnfinishedUploads& unfinished() { return *unfinished_; }
    // What the registry reported, in order: "paused <id> <held>" or "continued <id> <held>".
    std::vector<std::string> changes();

    // Waits (bounded) until `count` connections have ended; returns their ends.
    std::vector<End> waitForEnds(std::size_t count,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The texts connections handed on so far, in order.
    std::vector<std::string> texts();
    // The live connection accepted most recently, waiting (bounded) for one to arrive.
    std::shared_ptr<UploadConnection>
    waitForConnection(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    WorkQueue queue_{"test.upload"};
    WorkQueue commitQueues_[2] = {WorkQueue{"test.commit1"}, WorkQueue{"test.commit2"}};
    std::size_t nextCommitQueue_ = 0; // work queue only
    std::string directory_;
    std::chrono::steady_clock::duration idleTimeout_;
    std::string token_;
    std::atomic<Language> reportLanguage_{Language::simplifiedChinese};
    ConnectionTable table_; // work queue only
    std::shared_ptr<UnfinishedUploads> unfinished_;
    std::vector<std::string> changes_;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<UploadConnection> newest_;
    std::vector<End> ends_;
    std::vector<std::string> texts_;
};

} // namespace quindle::test
