/*
 * Serves upload connections on a loopback port and records what they report for a test thread to
 * read. Setup and teardown run synchronously on queue_, where the table and the registry are used;
 * results cross to the test thread through vectors guarded by mutex_, and changed_ wakes the two
 * methods that wait.
 */
#include "tests/support/UploadServer.h"

#include <stdexcept>

namespace quindle::test {

UploadServer::UploadServer(std::string directory, std::chrono::steady_clock::duration idleTimeout,
                           std::string token, UnfinishedUploads::Caps caps)
    : directory_(std::move(directory)), idleTimeout_(idleTimeout), token_(std::move(token)) {
    queue_.runSync([this, caps] {
        unfinished_ = std::make_shared<UnfinishedUploads>(caps);
        unfinished_->setWatcher([this](UnfinishedUploads::Change change, const UnfinishedUpload& upload) {
            // A piece that ended where its request did is no change a user sees.
            if (change == UnfinishedUploads::Change::resting) return;
            std::lock_guard lock(mutex_);
            changes_.push_back(
                std::string(change == UnfinishedUploads::Change::paused ? "paused " : "continued ") +
                upload.id + " " + std::to_string(upload.held));
        });
        auto created = Listener::create(queue_, "127.0.0.1");
        if (!created) return;
        std::shared_ptr<Listener> listener = std::move(*created);
        table_.listen(listener, [this](std::shared_ptr<Connection> connection) {
            // authority() is built for each connection and not up front, because port_ is still 0
            // while the listener is being set up.
            auto upload = std::make_shared<UploadConnection>(connection, queue_, directory_, authority(),
                                                             token_, idleTimeout_);
            upload->setUnfinishedUploads(unfinished_);
            upload->setCommitQueue(&commitQueues_[nextCommitQueue_++ % std::size(commitQueues_)]);
            upload->setReportLanguage(reportLanguage_);
            // Captures the id and not the shared pointer, which would make the connection keep
            // itself alive.
            upload->setFinished([this, id = upload->id()](std::optional<ReceivedFile> file,
                                                          std::optional<std::string> failure) {
                table_.remove(id);
                std::lock_guard lock(mutex_);
                ends_.push_back({std::move(file), std::move(failure)});
                changed_.notify_all();
            });
            upload->setTextReceived([this](std::string text) {
                std::lock_guard lock(mutex_);
                texts_.push_back(std::move(text));
            });
            std::lock_guard lock(mutex_);
            newest_ = upload;
            changed_.notify_all();
            return upload;
        });
        listener->start();
        port_ = listener->port().value_or(0);
    });
    // Thrown here and not inside the block, so the failure reaches the thread that constructs the
    // server.
    if (port_ == 0) throw std::runtime_error("test listener did not start");
}

UploadServer::~UploadServer() {
    // An empty block run synchronously waits out the commits queued before it, so they are done
    // before the table closes.
    for (auto& commits : commitQueues_)
        commits.runSync([] {});
    queue_.runSync([this] {
        {
            // The inner scope gives mutex_ back before table_.close(), because a connection that
            // ends there would lock it again in its finished callback.
            std::lock_guard lock(mutex_);
            newest_.reset();
        }
        unfinished_->setWatcher(nullptr);
        unfinished_->clear();
        table_.close();
    });
}

std::vector<UploadServer::End> UploadServer::waitForEnds(std::size_t count,
                                                         std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // On a timeout this returns the ends recorded so far, so a caller must check the size.
    changed_.wait_for(lock, timeout, [&] { return ends_.size() >= count; });
    return ends_;
}

std::vector<std::string> UploadServer::changes() {
    std::lock_guard lock(mutex_);
    return changes_;
}

std::vector<std::string> UploadServer::texts() {
    std::lock_guard lock(mutex_);
    return texts_;
}

std::shared_ptr<UploadConnection> UploadServer::waitForConnection(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return newest_ != nullptr; });
    return newest_;
}

} // namespace quindle::test
