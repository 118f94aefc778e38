#include "tests/support/UploadServer.h"

#include <stdexcept>

namespace quindle::test {

UploadServer::UploadServer(std::string directory, std::chrono::steady_clock::duration idleTimeout, std::string token)
    : directory_(std::move(directory)), idleTimeout_(idleTimeout), token_(std::move(token)) {
    queue_.runSync([this] {
        auto created = Listener::create(queue_, "127.0.0.1");
        if (!created) return;
        listener_ = std::move(*created);
        listener_->setNewConnectionHandler([this](std::shared_ptr<Connection> connection) {
            auto upload = std::make_shared<UploadConnection>(connection, queue_, directory_, authority(), token_,
                                                             idleTimeout_);
            std::weak_ptr<UploadConnection> weak = upload;
            upload->setFinished([this, weak](std::optional<ReceivedFile> file, std::optional<std::string> failure) {
                std::lock_guard lock(mutex_);
                if (auto self = weak.lock()) clients_.erase(self->id());
                ends_.push_back({std::move(file), std::move(failure)});
                changed_.notify_all();
            });
            {
                std::lock_guard lock(mutex_);
                clients_[upload->id()] = upload;
                newest_ = upload;
                changed_.notify_all();
            }
            upload->start();
        });
        listener_->start();
        port_ = listener_->port().value_or(0);
    });
    if (port_ == 0) throw std::runtime_error("test listener did not start");
}

UploadServer::~UploadServer() {
    queue_.runSync([this] {
        if (listener_) listener_->cancel();
        std::map<std::string, std::shared_ptr<UploadConnection>> clients;
        {
            std::lock_guard lock(mutex_);
            clients.swap(clients_);
            newest_.reset();
        }
        for (auto& [id, client] : clients) client->cancel();
    });
}

std::vector<UploadServer::End> UploadServer::waitForEnds(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return ends_.size() >= count; });
    return ends_;
}

std::shared_ptr<UploadConnection> UploadServer::waitForConnection(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return newest_ != nullptr; });
    return newest_;
}

} // namespace quindle::test
