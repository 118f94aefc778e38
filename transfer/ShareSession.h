#pragma once

#include "bridge/ConnectedPeers.h"
#include "bridge/MainThreadQueue.h"
#include "bridge/ServerGeneration.h"
#include "http/Limits.h"
#include "net/LocalAddress.h"
#include "share/SharedItem.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quindle {

class DownloadServer;
class ShareItems;

// One LAN share as its window and the terminal see it: the download address, the items with
// their download counts, and the end. The download server runs from start until the share ends;
// the share ends exactly once, by finish, cancel, close, or the server failing. Main thread only.
class ShareSession : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("transfer/ShareItems.h")
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    // The computer's usable addresses ({address, interfaceName, label}) the share may move to.
    Q_PROPERTY(QVariantList addresses READ addresses NOTIFY addressesChanged)
    Q_PROPERTY(QString host READ host NOTIFY addressChanged)
    // Who opened the download page at the current address: "已连接：…", or "" before anyone has.
    Q_PROPERTY(QString connected READ connectedText NOTIFY peersChanged)
    Q_PROPERTY(quindle::ShareItems* items READ itemsObject CONSTANT)
    Q_PROPERTY(int completedDownloads READ completedDownloads NOTIFY completedDownloadsChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

public:
    enum class Outcome { shared, cancelled, failed };
    Q_ENUM(Outcome)

    // Serves the items on host at port (0: one the system chooses); null with error set when
    // the server cannot start.
    static std::unique_ptr<ShareSession>
    start(std::vector<SharedItem> items, const std::string& host, std::error_code& error,
          std::chrono::steady_clock::duration idleTimeout = limits::idleTimeout, std::uint16_t port = 0);
    ~ShareSession() override;

    QString address() const { return address_; }
    QString host() const { return QString::fromStdString(host_); }
    QVariantList addresses() const { return addresses_; }
    void setAddresses(const std::vector<LocalAddress>& candidates);
    const QStringList& peers() const { return peers_.addresses(); }
    QString connectedText() const { return peers_.text(); }
    ShareItems& items() const { return *items_; }
    int completedDownloads() const { return completedDownloads_; }
    bool isActive() const { return active_; }

    // A folder's walk has ended: the window and later download pages show its size, or none
    // when the walk failed.
    void setSize(int row, std::optional<std::int64_t> size);

    // Serves the same items on another address of this computer: a new server with a new
    // token, downloads in flight cut off once it serves. The share goes on where it was, as it
    // was, if that fails; with a fixed port the old server lets go of it first, and the share
    // then starts over on its old address.
    Q_INVOKABLE bool useAddress(const QString& host);

    // The user is done: the share counts as made.
    Q_INVOKABLE void finish();
    // The user gave up: the share counts as cancelled.
    Q_INVOKABLE void cancel();
    // The window was closed: made if anything has been downloaded in full, else cancelled.
    Q_INVOKABLE void close();

signals:
    // An item went out whole on one connection; its count has gone up already.
    void downloaded(int row);
    void completedDownloadsChanged();
    void addressChanged();
    void addressesChanged();
    void peersChanged();
    // A phone at this address opened the page for the first time at the current address.
    void peerConnected(const QString& address);
    void activeChanged();
    // Once, as the share ends; code and description say why a failed share failed.
    void ended(quindle::ShareSession::Outcome outcome, int code, const QString& description);

private:
    explicit ShareSession(std::vector<SharedItem> items, std::chrono::steady_clock::duration idleTimeout);
    std::unique_ptr<DownloadServer> serve(const std::string& host, std::uint16_t port,
                                          std::error_code& error);
    ShareItems* itemsObject() const { return items_; }
    void end(Outcome outcome, int code = 0, const QString& description = {});
    void countDownload(int row);

    // The server's events come over from its work queue; declared before server_, which posts
    // into it until it stops.
    MainThreadQueue toMain_;
    std::unique_ptr<DownloadServer> server_;
    ShareItems* items_;
    std::vector<SharedItem> shared_;
    std::chrono::steady_clock::duration idleTimeout_;
    QString address_;
    std::string host_;
    std::uint16_t port_ = 0; // as asked for at the start: 0 lets the system choose
    QVariantList addresses_;
    ConnectedPeers peers_;
    // A failure or a phone queued by a server already replaced is stale.
    ServerGeneration generation_;
    int completedDownloads_ = 0;
    bool active_ = true;
};

} // namespace quindle
