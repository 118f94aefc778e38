#pragma once

#include "share/SharedItem.h"
#include "upload/Limits.h"

#include <QObject>
#include <QString>

#include <chrono>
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
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(QObject* items READ itemsObject CONSTANT)
    Q_PROPERTY(int completedDownloads READ completedDownloads NOTIFY completedDownloadsChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

public:
    enum class Outcome { shared, cancelled, failed };
    Q_ENUM(Outcome)

    // Serves the items on host at a port the system chooses; null with error set when the
    // server cannot start.
    static std::unique_ptr<ShareSession>
    start(std::vector<SharedItem> items, const std::string& host, std::error_code& error,
          std::chrono::steady_clock::duration idleTimeout = limits::idleTimeout);
    ~ShareSession() override;

    QString address() const { return address_; }
    ShareItems& items() const { return *items_; }
    int completedDownloads() const { return completedDownloads_; }
    bool isActive() const { return active_; }

    // A folder's walk has ended: the window and later download pages show its size, or none
    // when the walk failed.
    void setSize(int row, std::optional<std::int64_t> size);

    // The user is done: the share counts as made.
    Q_INVOKABLE void finish();
    // The user gave up: the share counts as cancelled.
    Q_INVOKABLE void cancel();
    // The window was closed: made if anything has been downloaded in full, else cancelled.
    Q_INVOKABLE void close();

signals:
    // An item went out through its last byte; its count has gone up already.
    void downloaded(int row);
    void completedDownloadsChanged();
    void activeChanged();
    // Once, as the share ends; code and description say why a failed share failed.
    void ended(quindle::ShareSession::Outcome outcome, int code, const QString& description);

private:
    explicit ShareSession(std::vector<SharedItem> items, std::chrono::steady_clock::duration idleTimeout);
    QObject* itemsObject() const;
    void end(Outcome outcome, int code = 0, const QString& description = {});
    void countDownload(int row);

    std::unique_ptr<DownloadServer> server_;
    ShareItems* items_;
    QString address_;
    int completedDownloads_ = 0;
    bool active_ = true;
};

} // namespace quindle
