#include "share/DownloadServer.h"

#include "share/DownloadConnection.h"
#include "http/Uuid.h"


namespace quindle {

DownloadServer::DownloadServer(std::vector<SharedItem> items, std::chrono::steady_clock::duration idleTimeout)
    : content_(std::make_shared<const ShareContent>(std::move(items))), idleTimeout_(idleTimeout),
      alive_(std::make_shared<DownloadServer*>(this)) {}

DownloadServer::~DownloadServer() {
    alive_.reset();
    queue_.runSync([this] { shutdown(); });
}

std::vector<SharedItem> DownloadServer::items() {
    std::vector<SharedItem> items;
    queue_.runSync([&] { items = content_->items; });
    return items;
}

void DownloadServer::setSize(std::size_t item, std::int64_t size) {
    std::weak_ptr<DownloadServer*> alive = alive_;
    queue_.post([alive, item, size] {
        auto self = alive.lock();
        if (!self) return;
        DownloadServer& server = **self;
        std::vector<SharedItem> items = server.content_->items;
        if (item >= items.size()) return;
        items[item].size = size;
        items[item].sizeKnown = true;
        // Connections already serving keep the content they began with.
        server.content_ = std::make_shared<const ShareContent>(std::move(items));
    });
}

std::variant<std::error_code, std::string> DownloadServer::start(const std::string& host, Events events,
                                                                 std::uint16_t port) {
    std::variant<std::error_code, std::string> result =
        std::make_error_code(std::errc::operation_not_permitted);
    queue_.runSync([&] {
        if (listener_ || !token_.empty()) return;
        auto created = Listener::create(queue_, host, port);
        if (!created) {
            result = created.error();
            return;
        }
        auto listener = std::move(*created);
        listener_ = listener;
        events_ = std::move(events);
        token_ = randomToken();
        std::weak_ptr<DownloadServer*> alive = alive_;
        std::weak_ptr<Listener> weakListener = listener;
        listener->setStateHandler([alive, weakListener](ListenerState state, std::error_code error) {
            auto self = alive.lock();
            auto listener = weakListener.lock();
            if (!self || !listener || listener != (*self)->listener_ || state == ListenerState::ready) return;
            DownloadServer* server = *self;
            server->shutdown();
            if (server->events_.stopped) server->events_.stopped(error);
        });
        listener->setNewConnectionHandler([alive, weakListener](std::shared_ptr<Connection> connection) {
            auto self = alive.lock();
            auto listener = weakListener.lock();
            if (self && listener) {
                (*self)->accept(listener, std::move(connection));
            } else {
                connection->cancel();
            }
        });
        listener->start();
        // The port is known once the listener has started, before its ready report.
        auto bound = listener->port();
        if (!bound) {
            shutdown();
            result = std::make_error_code(std::errc::address_not_available);
            return;
        }
        authority_ = host + ":" + std::to_string(*bound);
        result = "http://" + authority_ + "/" + token_ + "/";
    });
    return result;
}

void DownloadServer::accept(const std::shared_ptr<Listener>& listener,
                            std::shared_ptr<Connection> connection) {
    if (listener != listener_ || clients_.size() >= limits::maxConnections) {
        connection->cancel();
        return;
    }
    auto download =
        std::make_shared<DownloadConnection>(connection, queue_, content_, authority_, token_, idleTimeout_);
    clients_[download->id()] = download;
    std::weak_ptr<DownloadServer*> alive = alive_;
    std::weak_ptr<DownloadConnection> weakDownload = download;
    download->setPageServed([alive, peer = connection->peerAddress()] {
        auto self = alive.lock();
        if (!self) return;
        DownloadServer* server = *self;
        if (server->listener_ && server->seen_.note(peer) && server->events_.connected)
            server->events_.connected(peer);
    });
    download->setFinished([alive, weakDownload](std::optional<std::size_t> completedItem) {
        auto self = alive.lock();
        auto download = weakDownload.lock();
        if (!self || !download) return;
        DownloadServer* server = *self;
        // Downloads cut off by a stop are no longer in the table and report nothing.
        if (server->clients_.erase(download->id()) == 0) return;
        if (completedItem && server->events_.downloaded) server->events_.downloaded(*completedItem);
    });
    download->start();
}

void DownloadServer::shutdown() {
    if (listener_) listener_->cancel();
    listener_.reset();
    auto clients = std::move(clients_);
    clients_.clear();
    for (auto& [id, client] : clients)
        client->cancel();
}

void DownloadServer::stop() {
    queue_.runSync([this] {
        shutdown();
        events_ = {};
    });
}

} // namespace quindle
