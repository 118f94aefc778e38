#include "receiver/LANReceiver.h"

#include "net/LocalAddress.h"
#include "texts/Texts.h"
#include "upload/FileSink.h"
#include "upload/UploadConnection.h"
#include "http/Uuid.h"

#include <QDateTime>
#include <QDir>
#include <QMetaObject>
#include <QStandardPaths>
#include <QVariantMap>

#include <algorithm>
#include <filesystem>

namespace quindle {

namespace {

constexpr qsizetype maxReceived = 20;

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

LANReceiver::LANReceiver(std::optional<QString> directory, std::optional<QString> bindHost, QObject* parent)
    : QObject(parent), status_(texts::initial), firewall_(new FirewallCheck(this)),
      directory_(directory ? *directory : defaultDirectory()), addressSource_(localIPv4),
      candidateSource_(localIPv4Candidates), alive_(std::make_shared<LANReceiver*>(this)) {
    if (bindHost) bindHost_ = bindHost->toStdString();
}

LANReceiver::~LANReceiver() {
    // Work already running on the queue copies alive_; it is let go there, not under its feet.
    queue_.runSync([this] {
        alive_.reset();
        shutdown();
    });
}

QString LANReceiver::defaultDirectory() {
    // Qt reads XDG_DOWNLOAD_DIR from the user-dirs file, localised names included.
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty()) downloads = QDir::homePath() + "/Downloads";
    return QDir(downloads).filePath("Quindle");
}

QVariantList LANReceiver::receivedList() const {
    QVariantList list;
    for (const auto& file : received_) {
        list.append(QVariantMap{
            {"id", fromStd(file.id)},
            {"url", QUrl::fromLocalFile(fromStd(file.path))},
            {"date", QDateTime::fromMSecsSinceEpoch(
                         std::chrono::duration_cast<std::chrono::milliseconds>(file.date.time_since_epoch())
                             .count())},
            {"size", static_cast<qint64>(file.size)},
        });
    }
    return list;
}

QVariantList LANReceiver::addressList() const {
    QVariantList list;
    for (const auto& candidate : addresses_) {
        list.append(QVariantMap{
            {"address", fromStd(candidate.address)},
            {"interfaceName", fromStd(candidate.interfaceName)},
            {"label", fromStd(candidate.address + " · " + candidate.interfaceName)},
        });
    }
    return list;
}

QString LANReceiver::connectedText() const {
    std::vector<std::string> addresses;
    for (const QString& peer : peers_)
        addresses.push_back(peer.toStdString());
    return fromStd(connectedLine(addresses));
}

void LANReceiver::onMain(std::function<void()> block) {
    // The blocks cross over under a lock of ours: Qt orders its queued calls with locks inside
    // its own library, where a thread checker cannot see them. Queued calls to one object
    // arrive in the order they were made, each runs the oldest block, and calls still queued
    // when the receiver is destroyed are dropped.
    {
        std::lock_guard lock(toMainMutex_);
        toMain_.push_back(std::move(block));
    }
    QMetaObject::invokeMethod(this, "runOnMain", Qt::QueuedConnection);
}

void LANReceiver::runOnMain() {
    std::function<void()> block;
    {
        std::lock_guard lock(toMainMutex_);
        if (toMain_.empty()) return;
        block = std::move(toMain_.front());
        toMain_.pop_front();
    }
    block();
}

void LANReceiver::publish(bool running, std::optional<QUrl> url, QString status) {
    onMain([this, running, url = url.value_or(QUrl()), status = std::move(status)] {
        if (isRunning_ != running) {
            isRunning_ = running;
            emit isRunningChanged();
        }
        if (url_ != url) {
            url_ = url;
            emit urlChanged();
            if (url_.isEmpty()) {
                firewall_->clear();
            } else {
                QString interfaceName;
                for (const auto& candidate : addresses_)
                    if (fromStd(candidate.address) == url_.host()) interfaceName = fromStd(candidate.interfaceName);
                firewall_->check(static_cast<std::uint16_t>(url_.port()), interfaceName);
            }
        }
        setStatus(status);
    });
}

void LANReceiver::setStatus(const QString& status) {
    if (status_ == status) return;
    status_ = status;
    emit statusChanged();
}

void LANReceiver::start() {
    queue_.post([alive = std::weak_ptr<LANReceiver*>(alive_)] {
        if (auto self = alive.lock()) (*self)->startWork();
    });
}

void LANReceiver::useAddress(const QString& address) {
    queue_.post([alive = std::weak_ptr<LANReceiver*>(alive_), host = address.toStdString()] {
        auto self = alive.lock();
        if (!self) return;
        LANReceiver* receiver = *self;
        receiver->chosenHost_ = host;
        receiver->bindHost_.reset();
        if (!receiver->listener_) return;
        receiver->shutdown();
        receiver->startWork();
    });
}

void LANReceiver::startWork() {
    if (listener_) return;
    std::vector<LocalAddress> candidates = candidateSource_();
    seen_.clear();
    onMain([this] {
        if (peers_.isEmpty()) return;
        peers_.clear();
        emit peersChanged();
    });
    onMain([this, candidates] {
        if (addresses_ == candidates) return;
        addresses_ = candidates;
        emit addressesChanged();
    });
    // A choice from the menu holds while that address is still there; then the first again.
    bool chosenThere = chosenHost_ && std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) {
                           return c.address == *chosenHost_;
                       });
    std::optional<std::string> host = bindHost_ ? bindHost_ : chosenThere ? chosenHost_ : addressSource_();
    if (!host) {
        publish(false, std::nullopt, texts::noAddress);
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(directory_.toStdString(), error);
    // What an ended run left behind; an upload of another receiver on the same folder is never
    // idle that long, whatever its time-out.
    if (!error) {
        const auto idle = std::max<std::chrono::steady_clock::duration>(idleTimeout_, limits::idleTimeout);
        removeStaleTemporaryFiles(directory_.toStdString(),
                                  std::chrono::duration_cast<std::chrono::system_clock::duration>(2 * idle));
    }
    std::shared_ptr<Listener> listener;
    if (!error) listener = Listener::create(queue_, *host, error, port_);
    if (!listener) {
        shutdown();
        onMain([this, error] { startError_ = error; });
        publish(false, std::nullopt, texts::cannotStart + fromStd(error.message()));
        return;
    }
    listener_ = listener;
    onMain([this] { startError_.clear(); });
    std::string token = randomToken();
    std::weak_ptr<LANReceiver*> alive = alive_;
    std::weak_ptr<Listener> weakListener = listener;
    listener->setStateHandler(
        [alive, weakListener, host = *host, token](ListenerState state, std::error_code error) {
            auto self = alive.lock();
            auto listener = weakListener.lock();
            if (self && listener) (*self)->handleState(listener, state, error, host, token);
        });
    listener->setNewConnectionHandler(
        [alive, weakListener, host = *host, token](std::shared_ptr<Connection> connection) {
            auto self = alive.lock();
            auto listener = weakListener.lock();
            if (self && listener) {
                (*self)->accept(listener, std::move(connection), host, token);
            } else {
                connection->cancel();
            }
        });
    listener->start();
}

void LANReceiver::handleState(const std::shared_ptr<Listener>& listener, ListenerState state,
                              std::error_code error, const std::string& host, const std::string& token) {
    if (listener != listener_) return;
    switch (state) {
    case ListenerState::ready: {
        auto port = listener->port();
        if (!port) return;
        QUrl url(fromStd("http://" + host + ":" + std::to_string(*port) + "/" + token + "/"),
                 QUrl::StrictMode);
        if (!url.isValid()) return;
        publish(true, url, texts::ready);
        break;
    }
    case ListenerState::waiting:
        shutdown();
        publish(false, std::nullopt, texts::waiting + fromStd(error.message()));
        break;
    case ListenerState::failed:
        shutdown();
        publish(false, std::nullopt, texts::failed + fromStd(error.message()));
        break;
    }
}

void LANReceiver::accept(const std::shared_ptr<Listener>& listener, std::shared_ptr<Connection> connection,
                         const std::string& host, const std::string& token) {
    auto port = listener->port();
    if (listener != listener_ || !port || clients_.size() >= limits::maxConnections) {
        connection->cancel();
        return;
    }
    auto upload = std::make_shared<UploadConnection>(connection, queue_, directory_.toStdString(),
                                                     host + ":" + std::to_string(*port), token, idleTimeout_);
    clients_[upload->id()] = upload;
    std::weak_ptr<LANReceiver*> alive = alive_;
    std::weak_ptr<UploadConnection> weakUpload = upload;
    std::weak_ptr<Listener> acceptedBy = listener;
    upload->setPageServed([alive, acceptedBy, peer = connection->peerAddress()] {
        auto self = alive.lock();
        auto listener = acceptedBy.lock();
        if (!self || !listener || listener != (*self)->listener_ || !(*self)->seen_.note(peer)) return;
        LANReceiver* receiver = *self;
        receiver->onMain([receiver, peer = fromStd(peer)] {
            receiver->peers_.append(peer);
            emit receiver->peersChanged();
            emit receiver->peerConnected(peer);
        });
    });
    upload->setFinished([alive, weakUpload, acceptedBy](std::optional<ReceivedFile> file,
                                                        std::optional<std::string> failure) {
        auto self = alive.lock();
        auto upload = weakUpload.lock();
        if (!self || !upload) return;
        LANReceiver* receiver = *self;
        receiver->clients_.erase(upload->id());
        auto listener = acceptedBy.lock();
        if (!listener || listener != receiver->listener_) return;
        if (file) {
            receiver->onMain([receiver, file = std::move(*file)] {
                receiver->received_.prepend(file);
                if (receiver->received_.size() > maxReceived) receiver->received_.resize(maxReceived);
                emit receiver->receivedChanged();
                receiver->setStatus(texts::savedPrefix + QDir(fromStd(file.path)).dirName());
            });
        } else if (failure) {
            receiver->onMain([receiver, failure = fromStd(*failure)] { receiver->setStatus(failure); });
        }
    });
    upload->start();
}

void LANReceiver::shutdown() {
    if (listener_) listener_->cancel();
    listener_.reset();
    auto clients = std::move(clients_);
    clients_.clear();
    for (auto& [id, client] : clients)
        client->cancel();
}

void LANReceiver::stop() {
    queue_.runSync([this] { shutdown(); });
    publish(false, std::nullopt, texts::stopped);
}

} // namespace quindle
