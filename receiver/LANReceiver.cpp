#include "receiver/LANReceiver.h"

#include "bridge/AddressRows.h"
#include "http/Uuid.h"
#include "net/AddressWatcher.h"
#include "net/IdleTimer.h"
#include "net/LocalAddress.h"
#include "texts/Texts.h"
#include "upload/DriveRoom.h"
#include "upload/NewFileMode.h"
#include "upload/StaleTemporaryFiles.h"
#include "upload/UnfinishedUploads.h"
#include "upload/UploadConnection.h"
#include "upload/UploadLimits.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QVariantMap>

#include <algorithm>
#include <filesystem>

namespace quindle {

namespace {

constexpr qsizetype maxReceived = 20;
constexpr auto sampleInterval = std::chrono::milliseconds(100);

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// Why the server could not start or stopped, in the window's language: the network layer, without
// Qt, describes a departed address only for logs; the system's reasons come in the C library's.
QString reasonOf(std::error_code error) {
    if (error.category() == addressCategory()) {
        const asio::ip::address_v4 address(static_cast<asio::ip::address_v4::uint_type>(error.value()));
        return texts::addressGone(fromStd(address.to_string()));
    }
    return fromStd(error.message());
}

} // namespace

LANReceiver::LANReceiver(std::optional<QString> directory, std::optional<QString> bindHost, QObject* parent)
    : QObject(parent), status_(texts::initial), received_(new ReceivedFiles(maxReceived, this)),
      uploadRows_(new UploadRowModel(this)), firewall_(new FirewallCheck(this)),
      directory_(directory ? *directory : defaultDirectory()), addressSource_(localIPv4),
      candidateSource_(localIPv4Candidates) {
    if (bindHost) bindHost_ = bindHost->toStdString();
    // Received files get the mode of the umask the program started with.
    newFileMode();
    queue_.runSync([this] {
        unfinished_ = std::make_shared<UnfinishedUploads>();
        unfinished_->setWatcher([this](UnfinishedUploads::Change change, const UnfinishedUpload& upload) {
            // Between two pieces: only its time of expiry changes.
            if (change == UnfinishedUploads::Change::resting) {
                expireUnfinished();
                return;
            }
            const bool paused = change == UnfinishedUploads::Change::paused;
            onMain([this, paused, name = fromStd(upload.name), held = upload.held, size = upload.size] {
                if (paused) {
                    emit uploadPaused(name, held, size);
                } else {
                    emit uploadContinued(name, held, size);
                }
            });
            if (paused) expireUnfinished();
            requestSample();
        });
    });
}

LANReceiver::~LANReceiver() {
    // Files being made durable get their names before anything else goes.
    for (auto& commits : commitQueues_)
        commits.runSync([] {});
    // Work already running on the queue holds the table's token; it is let go there, not under its feet.
    // The sampling timer lives on the queue too, and must go before the queue does.
    queue_.runSync([this] {
        // Connections hold the registry; their last pauses must not reach a receiver that is gone.
        unfinished_->setWatcher(nullptr);
        unfinished_->clear();
        table_.close();
        progressTimer_.reset();
        expiryTimer_.reset();
        sweepTimer_.reset();
        arrival_.reset();
    });
}

void LANReceiver::setUnfinishedCaps(const UnfinishedUploadCaps& caps) {
    queue_.runSync([this, caps] { unfinished_->setCaps(caps); });
}

QString LANReceiver::defaultDirectory() {
    // Qt reads XDG_DOWNLOAD_DIR from the user-dirs file, localised names included.
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty()) downloads = QDir::homePath() + "/Downloads";
    return QDir(downloads).filePath("Quindle");
}

QVariantList LANReceiver::addressList() const {
    return addressRows(addresses_);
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
                    if (fromStd(candidate.address) == url_.host())
                        interfaceName = fromStd(candidate.interfaceName);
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
    queue_.post(table_.guard([this] { startWork(); }));
}

void LANReceiver::useAddress(const QString& address) {
    queue_.post(table_.guard([this, host = address.toStdString()] {
        chosenHost_ = host;
        bindHost_.reset();
        if (!table_.listener()) return;
        shutdown();
        startWork();
    }));
}

void LANReceiver::startWork() {
    if (table_.listener()) return;
    const std::vector<LocalAddress> candidates = candidateSource_();
    beginRun(candidates);
    const std::optional<std::string> host = chooseHost(candidates);
    if (!host) {
        publish(false, std::nullopt, texts::noAddress);
        awaitAddress();
        return;
    }
    std::error_code error = prepareFolder();
    std::shared_ptr<Listener> listener;
    if (!error) listener = openListener(*host, error);
    if (!listener) {
        failStart(error);
        return;
    }
    onMain([this] { startError_.clear(); });
    listen(listener, *host);
}

void LANReceiver::beginRun(const std::vector<LocalAddress>& candidates) {
    arrival_.reset();
    seen_.clear();
    onMain([this] {
        if (peers_.clear()) emit peersChanged();
    });
    onMain([this, candidates] {
        if (addresses_ == candidates) return;
        addresses_ = candidates;
        emit addressesChanged();
    });
}

std::optional<std::string> LANReceiver::chooseHost(const std::vector<LocalAddress>& candidates) const {
    if (bindHost_) return bindHost_;
    // A choice from the menu holds while that address is still there; then the first again.
    const bool chosenThere =
        chosenHost_ && std::any_of(candidates.begin(), candidates.end(),
                                   [&](const auto& c) { return c.address == *chosenHost_; });
    return chosenThere ? chosenHost_ : addressSource_();
}

std::error_code LANReceiver::prepareFolder() {
    std::error_code error;
    std::filesystem::create_directories(directory_.toStdString(), error);
    readyStatus_ = texts::ready;
    if (error) return error;
    sweepLeftovers();
    switch (driveState(directory_.toStdString())) {
    case DriveState::usable:
        break;
    case DriveState::readOnly:
        readyStatus_ = texts::driveReadOnly;
        break;
    case DriveState::full:
        readyStatus_ = texts::driveFull;
        break;
    }
    return {};
}

std::shared_ptr<Listener> LANReceiver::openListener(const std::string& host, std::error_code& error) {
    auto created = Listener::create(queue_, host, port_ ? port_ : preferredPort_);
    // The port asked for by preference may be another program's by now; any will do then.
    if (!created && !port_ && preferredPort_) created = Listener::create(queue_, host, 0);
    error = created.error();
    if (!created) return nullptr;
    return std::move(*created);
}

void LANReceiver::failStart(std::error_code error) {
    shutdown();
    onMain([this, error] { startError_ = error; });
    publish(false, std::nullopt, texts::cannotStart + reasonOf(error));
}

void LANReceiver::listen(const std::shared_ptr<Listener>& listener, const std::string& host) {
    const std::string token = randomToken();
    const ServerGeneration::Number generation = generation_.issue();
    generation_.makeCurrent(generation);
    table_.listen(
        listener,
        [this, host, token, generation](std::shared_ptr<Connection> connection) {
            return serve(std::move(connection), host, token, generation);
        },
        [this, host, token](ListenerState state, std::error_code error) {
            handleState(state, error, host, token);
        });
    listener->start();
}

void LANReceiver::handleState(ListenerState state, std::error_code error, const std::string& host,
                              const std::string& token) {
    switch (state) {
    case ListenerState::ready: {
        auto port = table_.listener()->port();
        if (!port) return;
        QUrl url(fromStd("http://" + host + ":" + std::to_string(*port) + "/" + token + "/"),
                 QUrl::StrictMode);
        if (!url.isValid()) return;
        publish(true, url, readyStatus_);
        break;
    }
    case ListenerState::waiting:
        shutdown();
        publish(false, std::nullopt, texts::waiting + reasonOf(error));
        awaitAddress();
        break;
    case ListenerState::failed:
        shutdown();
        publish(false, std::nullopt, texts::failed + reasonOf(error));
        break;
    }
}

std::shared_ptr<UploadConnection> LANReceiver::serve(std::shared_ptr<Connection> connection,
                                                     const std::string& host, const std::string& token,
                                                     ServerGeneration::Number generation) {
    auto port = table_.listener()->port();
    if (!port) return nullptr;
    auto upload = std::make_shared<UploadConnection>(connection, queue_, directory_.toStdString(),
                                                     host + ":" + std::to_string(*port), token, idleTimeout_);
    upload->setUnfinishedUploads(unfinished_);
    upload->setCommitQueue(&commitQueues_[nextCommitQueue_++ % std::size(commitQueues_)]);
    upload->setPageServed(table_.guard([this, generation, peer = connection->peerAddress()] {
        if (!generation_.isCurrent(generation) || !seen_.note(peer)) return;
        onMain([this, peer = fromStd(peer)] {
            peers_.add(peer);
            emit peersChanged();
            emit peerConnected(peer);
        });
    }));
    upload->setFinished(
        table_.guard([this, id = upload->id(), generation](std::optional<ReceivedFile> file,
                                                           std::optional<std::string> failure) {
            table_.remove(id);
            const bool current = generation_.isCurrent(generation);
            // A file stored just before a stop or a move is on disk all the same: it is listed,
            // and only the status line of a run that ended stays as that end left it.
            if (file) {
                onMain([this, current, file = std::move(*file)] {
                    received_->prepend(file);
                    emit receivedChanged();
                    emit fileReceived(QUrl::fromLocalFile(fromStd(file.path)), fromStd(file.peer));
                    if (current) setStatus(texts::savedPrefix + QDir(fromStd(file.path)).dirName());
                });
            } else if (failure && current) {
                // The upload layer has no Qt: its texts are looked up here, in the window's language.
                onMain([this, failure = std::move(*failure)] {
                    setStatus(QCoreApplication::translate("messages", failure.c_str()));
                });
            }
        }));
    upload->setTextReceived(table_.guard([this, generation](std::string text) {
        const bool current = generation_.isCurrent(generation);
        onMain([this, current, text = fromStd(text)] {
            texts_.prepend(text);
            if (texts_.size() > maxTexts) texts_.resize(maxTexts);
            emit textsChanged();
            emit textReceived(text);
            if (current) setStatus(texts::textReceived);
        });
    }));
    requestSample();
    return upload;
}

void LANReceiver::requestSample() {
    if (sampling_) return;
    if (!progressTimer_)
        progressTimer_ = std::make_unique<IdleTimer>(queue_, table_.guard([this] { sampleUploads(); }));
    sampling_ = true;
    progressTimer_->schedule(sampleInterval);
}

void LANReceiver::expireUnfinished() {
    auto next = unfinished_->expire(std::chrono::steady_clock::now());
    if (!next) return;
    if (!expiryTimer_)
        expiryTimer_ = std::make_unique<IdleTimer>(queue_, table_.guard([this] {
            expireUnfinished();
            requestSample();
        }));
    expiryTimer_->schedule(*next - std::chrono::steady_clock::now());
}

void LANReceiver::sweepLeftovers() {
    // What a killed run left behind holds no lock; every live upload's file, this receiver's or
    // another's on the same folder, does.
    removeStaleTemporaryFiles(directory_.toStdString());
    if (!sweepTimer_)
        sweepTimer_ = std::make_unique<IdleTimer>(queue_, table_.guard([this] { sweepLeftovers(); }));
    sweepTimer_->schedule(sweepInterval_);
}

void LANReceiver::sampleUploads() {
    sampling_ = false;
    std::vector<UploadProgress> uploads;
    // The table holds only what serve() made.
    table_.forEach([&](RequestConnection& client) {
        if (auto progress = static_cast<UploadConnection&>(client).progress())
            uploads.push_back(std::move(*progress));
    });
    const bool live = !uploads.empty();
    for (auto& paused : unfinished_->paused())
        uploads.push_back(std::move(paused));
    // Rows already shown keep their places and new ones go last: the table's ids are random.
    auto place = [this](const UploadProgress& upload) {
        auto found = std::find_if(uploadsPosted_.begin(), uploadsPosted_.end(),
                                  [&](const auto& posted) { return posted.id == upload.id; });
        return found - uploadsPosted_.begin();
    };
    std::stable_sort(uploads.begin(), uploads.end(),
                     [&](const auto& a, const auto& b) { return place(a) < place(b); });
    rates_.update(uploads, UploadRates::Clock::now());
    publishUploads(std::move(uploads));
    // Connections that have not yet sent a body may still start one; paused rows change only
    // when a connection or the expiry timer asks for a sample.
    if (!table_.empty() || live) {
        sampling_ = true;
        progressTimer_->schedule(sampleInterval);
    }
}

void LANReceiver::publishUploads(std::vector<UploadProgress> uploads) {
    if (uploads == uploadsPosted_) return;
    uploadsPosted_ = uploads;
    onMain([this, uploads = std::move(uploads)] {
        uploads_ = uploads;
        uploadRows_->show(uploads_);
        emit uploadsChanged();
    });
}

void LANReceiver::awaitAddress() {
    // An address given on the command line is the only one that would do, and the terminal
    // command ends when its address goes.
    if (bindHost_) return;
    auto created = AddressWatcher::createForArrival(queue_);
    if (!created) return;
    arrival_ = std::move(*created);
    arrival_->start(table_.guard([this](std::error_code) { startWork(); }));
    // Subscribed first, so an address that came while this start looked is not missed.
    if (addressSource_()) queue_.post(table_.guard([this] { startWork(); }));
}

void LANReceiver::shutdown() {
    // What the phones left part-way goes with the run: the next start has a new address. Cleared
    // first, its writers end without pausing.
    arrival_.reset();
    unfinished_->clear();
    table_.shutdown();
    generation_.clear();
    if (expiryTimer_) expiryTimer_->cancel();
    if (sweepTimer_) sweepTimer_->cancel();
    progressTimer_.reset();
    sampling_ = false;
    rates_.clear();
    publishUploads({});
}

void LANReceiver::stop() {
    queue_.runSync([this] { shutdown(); });
    publish(false, std::nullopt, texts::stopped);
}

} // namespace quindle
