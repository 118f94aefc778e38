#pragma once

#include "bridge/ConnectedPeers.h"
#include "bridge/MainThreadQueue.h"
#include "bridge/ServerGeneration.h"
#include "http/ConnectionTable.h"
#include "http/Limits.h"
#include "http/PeerList.h"
#include "net/Listener.h"
#include "net/LocalAddress.h"
#include "net/WorkQueue.h"
#include "receiver/FirewallCheck.h"
#include "receiver/UploadRowModel.h"
#include "receiver/ReceivedFiles.h"
#include "upload/ReceivedFile.h"
#include "upload/UploadLimits.h"
#include "upload/UploadProgress.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quindle {

class AddressWatcher;
class IdleTimer;
class UnfinishedUploads;
struct UnfinishedUploadCaps;
class UploadConnection;

// The upload server as the window sees it. The four published fields change only
// on the main thread, in the order the work queue made the changes; the listener
// and the table of live connections belong to the work queue alone.
class LANReceiver : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(QString host READ host NOTIFY urlChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // The files this run received, newest first, at most twenty.
    Q_PROPERTY(quindle::ReceivedFiles* receivedFiles READ receivedFiles CONSTANT)
    Q_PROPERTY(QUrl directory READ directoryUrl CONSTANT)
    // The texts phones sent since this receiver was made, newest first, at most maxTexts.
    Q_PROPERTY(QStringList texts READ texts NOTIFY textsChanged)
    // Every usable address found at the last start, first-ranked first: {address, interfaceName, label}.
    Q_PROPERTY(QVariantList addresses READ addressList NOTIFY addressesChanged)
    // Who opened the upload page since the last start: "已连接：…", or "" before anyone has.
    Q_PROPERTY(QString connected READ connectedText NOTIFY peersChanged)
    // The command that would let phones through a host firewall, checked at each start.
    Q_PROPERTY(quindle::FirewallCheck* firewall READ firewallObject CONSTANT)
    // The uploads whose bodies are arriving, oldest first, and those paused until their phone comes
    // back, as rows that stay in place while their numbers move.
    Q_PROPERTY(quindle::UploadRowModel* uploads READ uploadRows CONSTANT)

public:
    explicit LANReceiver(std::optional<QString> directory = std::nullopt,
                         std::optional<QString> bindHost = std::nullopt, QObject* parent = nullptr);
    ~LANReceiver() override;

    bool isRunning() const { return isRunning_; }
    QUrl url() const { return url_; }
    QString host() const { return url_.host(); }
    QString status() const { return status_; }
    const QList<ReceivedFile>& received() const { return received_->files(); }
    ReceivedFiles* receivedFiles() const { return received_; }
    static constexpr qsizetype maxTexts = 10;
    const QStringList& texts() const { return texts_; }
    QString directory() const { return directory_; }
    QUrl directoryUrl() const { return QUrl::fromLocalFile(directory_); }

    QVariantList addressList() const;
    const QStringList& peers() const { return peers_.addresses(); }
    QString connectedText() const { return peers_.text(); }
    FirewallCheck& firewall() const { return *firewall_; }
    FirewallCheck* firewallObject() const { return firewall_; }
    const std::vector<LocalAddress>& addresses() const { return addresses_; }
    // Sampled at most ten times a second; uploadsChanged follows each new sample.
    const std::vector<UploadProgress>& uploads() const { return uploads_; }
    UploadRowModel* uploadRows() const { return uploadRows_; }

    Q_INVOKABLE void start();
    // Serves on address from now on: a running receiver starts over there with a new token,
    // cutting off uploads in flight as a stop does. The choice replaces an address given at
    // construction and holds over later starts while the address is still there.
    Q_INVOKABLE void useAddress(const QString& address);
    // Waits until the work queue has shut the server down.
    Q_INVOKABLE void stop();

    // Tests shorten the idle time-out; the product keeps 30 seconds.
    void setIdleTimeout(std::chrono::steady_clock::duration timeout) { idleTimeout_ = timeout; }
    // Tests shorten how long files in pieces wait; the product keeps the limits' caps.
    void setUnfinishedCaps(const UnfinishedUploadCaps& caps);
    // Tests shorten how often the folder is swept of files no live receiver holds.
    void setLeftoverSweepInterval(std::chrono::steady_clock::duration interval) { sweepInterval_ = interval; }
    // The port to bind on the next start; 0 lets the system choose.
    void setPort(std::uint16_t port) { port_ = port; }
    // Asked for first when no port is set; when another program holds it, the system chooses.
    void setPreferredPort(std::uint16_t port) { preferredPort_ = port; }
    // Why the last start failed, set as its status is published; empty while none has failed.
    std::error_code startError() const { return startError_; }
    // Tests stand in for the machine's interfaces; the product asks the system.
    void setAddressSource(std::function<std::optional<std::string>()> source) {
        addressSource_ = std::move(source);
    }
    void setCandidateSource(std::function<std::vector<LocalAddress>()> source) {
        candidateSource_ = std::move(source);
    }
    static QString defaultDirectory();

signals:
    void isRunningChanged();
    void urlChanged();
    void statusChanged();
    void receivedChanged();
    void addressesChanged();
    void peersChanged();
    void uploadsChanged();
    void textsChanged();
    // A phone at peer sent this file; emitted after received() holds it.
    void fileReceived(const QUrl& file, const QString& peer);
    // A phone sent this text; emitted after texts() holds it.
    void textReceived(const QString& text);
    // An upload's phone went away part-way with held bytes of the file in; and one came back.
    void uploadPaused(const QString& name, qint64 held, qint64 size);
    void uploadContinued(const QString& name, qint64 held, qint64 size);
    // A phone at this address opened the page for the first time since the start.
    void peerConnected(const QString& address);

private:
    // The steps of a start, on the work queue.
    void startWork();
    // A start forgets who opened the last run's page and lists the addresses found now.
    void beginRun(const std::vector<LocalAddress>& candidates);
    std::optional<std::string> chooseHost(const std::vector<LocalAddress>& candidates) const;
    // Makes the receive folder and clears what killed runs left there; sets readyStatus_.
    std::error_code prepareFolder();
    std::shared_ptr<Listener> openListener(const std::string& host, std::error_code& error);
    void failStart(std::error_code error);
    void listen(const std::shared_ptr<Listener>& listener, const std::string& host);

    // Starts again by itself once an address appears; for a receiver that found none or lost its own.
    void awaitAddress();
    void publish(bool running, std::optional<QUrl> url, QString status);
    void onMain(std::function<void()> block) { toMain_.post(std::move(block)); }
    void handleState(ListenerState state, std::error_code error, const std::string& host,
                     const std::string& token);
    std::shared_ptr<UploadConnection> serve(std::shared_ptr<Connection> connection, const std::string& host,
                                            const std::string& token, ServerGeneration::Number generation);
    void setStatus(const QString& status);
    // Ends the listener and its connections, and the rows of their uploads.
    void shutdown();
    void sampleUploads();
    // Samples soon, where no sample is due.
    void requestSample();
    void expireUnfinished();
    // Removes the leftovers of killed receivers in the folder, now and every few minutes.
    void sweepLeftovers();
    void publishUploads(std::vector<UploadProgress> uploads);

    // Published, main thread only.
    bool isRunning_ = false;
    QUrl url_;
    QString status_;
    ReceivedFiles* received_;
    QStringList texts_;
    std::vector<LocalAddress> addresses_;
    ConnectedPeers peers_;
    std::vector<UploadProgress> uploads_;
    UploadRowModel* uploadRows_;
    FirewallCheck* firewall_;

    QString directory_;
    std::optional<std::string> bindHost_;
    std::uint16_t port_ = 0;
    std::uint16_t preferredPort_ = 0;
    std::error_code startError_;
    std::chrono::steady_clock::duration idleTimeout_ = limits::idleTimeout;
    std::function<std::optional<std::string>()> addressSource_;
    std::function<std::vector<LocalAddress>()> candidateSource_;

    // Work queue only.
    std::optional<std::string> chosenHost_;
    PeerList seen_;
    // Only the current listener's connections list their phones and reach the status line.
    ServerGeneration generation_;
    // The status a start publishes once listening: ready, or what keeps the drive from taking files.
    QString readyStatus_;

    // Work queue only.
    ConnectionTable table_;
    // Samples the uploads in flight while there are connections; the window never hears of single reads.
    std::unique_ptr<IdleTimer> progressTimer_;
    // The files that wait for their phone between requests, and the timer of the next to expire.
    std::shared_ptr<UnfinishedUploads> unfinished_;
    std::unique_ptr<IdleTimer> expiryTimer_;
    std::unique_ptr<IdleTimer> sweepTimer_;
    std::chrono::steady_clock::duration sweepInterval_ = limits::leftoverSweepInterval;
    std::unique_ptr<AddressWatcher> arrival_;
    bool sampling_ = false;
    UploadRates rates_;
    std::vector<UploadProgress> uploadsPosted_;

    // Declared before the work queues, which post into it until they have stopped.
    MainThreadQueue toMain_;

    WorkQueue queue_{"app.quindle.receiver"};
    // Sync and name whole files while queue_ reads the next ones; one for each file the page sends
    // at once, taken in turn, so that the syncs of those files share the disk's journal. Declared after
    // queue_ so they go first: their work posts its outcomes there.
    WorkQueue commitQueues_[limits::filesAtOnce] = {WorkQueue{"app.quindle.commit1"},
                                                    WorkQueue{"app.quindle.commit2"}};
    // Work queue only: the one the next connection uses.
    std::size_t nextCommitQueue_ = 0;
};

} // namespace quindle
