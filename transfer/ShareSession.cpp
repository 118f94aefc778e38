#include "transfer/ShareSession.h"

#include "bridge/AddressRows.h"
#include "share/DownloadServer.h"
#include "transfer/ShareItems.h"

namespace quindle {

ShareSession::ShareSession(std::vector<SharedItem> items, std::chrono::steady_clock::duration idleTimeout)
    : items_(new ShareItems(items, this)), shared_(std::move(items)), idleTimeout_(idleTimeout) {}

ShareSession::~ShareSession() {
    // After this no event of the server is queued, and queued ones die with this object.
    if (server_) server_->stop();
    // What shows the share (its window) goes first, while the share it binds to is still whole.
    // QObject deletes children only after this object's members are gone, when the window's
    // bindings would already read a null session.
    const QObjectList children = this->children();
    for (QObject* child : children)
        if (child != items_) delete child;
}

std::unique_ptr<ShareSession> ShareSession::start(std::vector<SharedItem> items, const std::string& host,
                                                  std::error_code& error,
                                                  std::chrono::steady_clock::duration idleTimeout,
                                                  std::uint16_t port) {
    std::unique_ptr<ShareSession> session(new ShareSession(std::move(items), idleTimeout));
    session->port_ = port;
    session->server_ = session->serve(host, port, error);
    if (!session->server_) return nullptr;
    return session;
}

std::unique_ptr<DownloadServer> ShareSession::serve(const std::string& host, std::uint16_t port,
                                                    std::error_code& error) {
    auto server = std::make_unique<DownloadServer>(shared_, idleTimeout_);
    const ServerGeneration::Number generation = generation_.issue();
    DownloadServer::Events events;
    // The server's events arrive on its work queue; the session changes only on its own thread.
    events.downloaded = [this](std::size_t item) {
        toMain_.post([this, row = static_cast<int>(item)] { countDownload(row); });
    };
    events.stopped = [this, generation](std::error_code failure) {
        toMain_.post([this, generation, code = failure.value(),
                      description = QString::fromStdString(failure.message())] {
            if (generation_.isCurrent(generation)) end(Outcome::failed, code, description);
        });
    };
    events.connected = [this, generation](const std::string& peer) {
        toMain_.post([this, generation, peer = QString::fromStdString(peer)] {
            if (!generation_.isCurrent(generation) || !active_) return;
            peers_.add(peer);
            emit peersChanged();
            emit peerConnected(peer);
        });
    };
    auto started = server->start(host, std::move(events), port);
    if (auto* failure = std::get_if<std::error_code>(&started)) {
        error = *failure;
        return nullptr;
    }
    error.clear();
    generation_.makeCurrent(generation);
    host_ = host;
    if (peers_.clear()) emit peersChanged();
    address_ = QString::fromStdString(std::get<std::string>(started));
    return server;
}

bool ShareSession::useAddress(const QString& host) {
    if (!active_ || host.toStdString() == host_) return false;
    std::error_code error;
    if (port_ == 0) {
        // The new server first: if it cannot start, the share goes on where it was, address and
        // token unchanged.
        std::unique_ptr<DownloadServer> next = serve(host.toStdString(), port_, error);
        if (!next) return false;
        server_->stop();
        server_ = std::move(next);
        emit addressChanged();
        return true;
    }
    // The same port is asked for again, and the old server may be holding it.
    server_->stop();
    server_ = serve(host.toStdString(), port_, error);
    const bool moved = server_ != nullptr;
    if (!moved) server_ = serve(host_, port_, error);
    if (!server_) {
        // A share with no server must still end once; the destructor copes with no server.
        end(Outcome::failed, error.value(), QString::fromStdString(error.message()));
        return false;
    }
    emit addressChanged();
    return moved;
}

void ShareSession::setAddresses(const std::vector<LocalAddress>& candidates) {
    addresses_ = addressRows(candidates);
    emit addressesChanged();
}

void ShareSession::finish() {
    end(Outcome::shared);
}

void ShareSession::cancel() {
    end(Outcome::cancelled);
}

void ShareSession::close() {
    end(completedDownloads_ > 0 ? Outcome::shared : Outcome::cancelled);
}

void ShareSession::end(Outcome outcome, int code, const QString& description) {
    if (!active_) return;
    active_ = false;
    // At once: live downloads are cut off and the address is dead before anyone hears of the end.
    if (server_) server_->stop();
    emit activeChanged();
    emit ended(outcome, code, description);
}

void ShareSession::setSize(int row, std::optional<std::int64_t> size) {
    items_->setSize(row, size);
    if (!size || row < 0 || static_cast<std::size_t>(row) >= shared_.size()) return;
    // A server started later, on another address, lists the size from the start.
    shared_[static_cast<std::size_t>(row)].size = *size;
    shared_[static_cast<std::size_t>(row)].sizeKnown = true;
    if (server_) server_->setSize(static_cast<std::size_t>(row), *size);
}

void ShareSession::countDownload(int row) {
    if (!active_) return;
    items_->countDownload(row);
    ++completedDownloads_;
    emit completedDownloadsChanged();
    emit downloaded(row);
}

} // namespace quindle
