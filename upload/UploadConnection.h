#pragma once

#include "http/HeadBuffer.h"
#include "http/Limits.h"
#include "upload/ReceivedFile.h"
#include "upload/UploadProgress.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quindle {

class Connection;
class IdleTimer;
class WorkQueue;

// Serves one accepted connection: reads one request, answers it once, closes.
// Every member runs on the work queue.
class UploadConnection : public std::enable_shared_from_this<UploadConnection> {
public:
    using Finished = std::function<void(std::optional<ReceivedFile>, std::optional<std::string>)>;

    UploadConnection(std::shared_ptr<Connection> connection, WorkQueue& queue, std::string directory,
                     std::string authority, std::string_view token,
                     std::chrono::steady_clock::duration idleTimeout = limits::idleTimeout);
    ~UploadConnection();

    const std::string& id() const { return id_; }
    // Called at most once, as the connection ends.
    void setFinished(Finished finished) { finished_ = std::move(finished); }
    // Called each time the upload page is answered; refusals never call it.
    void setPageServed(std::function<void()> served) { pageServed_ = std::move(served); }

    void start();
    // Ends the connection; safe to call any number of times, acts once.
    void cancel();
    // Answers once; the connection ends when the answer has been sent.
    void respond(int status, std::string_view message, bool html = false);

    // Read-only views for the receiver and for tests.
    bool isDone() const { return done_; }
    bool isResponding() const { return responding_; }
    // The body so far, while one is arriving: nothing before its head is admitted or once the
    // answer is under way.
    std::optional<UploadProgress> progress() const;

private:
    void readNext();
    void consume(std::span<const std::uint8_t> data);
    bool parse(std::string_view head);
    void writeBody(std::span<const std::uint8_t> data);
    void commit();
    void failDisk(std::string_view message);

    std::string id_;
    Finished finished_;
    std::function<void()> pageServed_;
    std::shared_ptr<Connection> connection_;
    WorkQueue& queue_;
    std::string directory_;
    std::string authority_;
    std::string prefix_;
    HeadBuffer header_;
    bool parsed_ = false;
    std::int64_t remaining_ = 0;
    std::int64_t size_ = 0;
    std::string filename_;
    int fd_ = -1;
    std::optional<std::string> temporary_;
    std::unique_ptr<IdleTimer> timer_;
    bool done_ = false;
    bool responding_ = false;
    std::optional<ReceivedFile> completedFile_;
    std::optional<std::string> failure_;
    std::chrono::steady_clock::duration idleTimeout_;
};

} // namespace quindle
