#include "tests/support/UploadServer.h"

#include <stdexcept>

namespace quindle::test {

UploadServer::UploadServer(std::string directory, std::chrono::steady_clock::duration idleTimeout, std::string token)
    : directory_(std::move(directory)), idleTimeout_(idleTimeout), token_(std::move(token)) {
    queue_.runSync([this] {
        auto created = Listener::create(queue_, "127.0.0.1");
        if (!created) return;
        std::shared_ptr<Listener> listener = std::move(*created);
        table_.listen(listener, [this](std::shared_ptr<Connection> connection) {
            auto upload = std::make_shared<UploadConnection>(connection, queue_, directory_, authority(), token_,
                                                             idleTimeout_);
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
    if (port_ == 0) throw std::runtime_error("test listener did not start");
}

UploadServer::~UploadServer() {
    queue_.runSync([this] {
        {
            std::lock_guard lock(mutex_);
            newest_.reset();
        }
        table_.close();
    });
}

std::vector<UploadServer::End> UploadServer::waitForEnds(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return ends_.size() >= count; });
    return ends_;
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
