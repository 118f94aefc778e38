#include "transfer/ShareSession.h"

#include "share/DownloadServer.h"
#include "transfer/ShareItems.h"

#include <QMetaObject>

namespace quindle {

ShareSession::ShareSession(std::vector<SharedItem> items, std::chrono::steady_clock::duration idleTimeout)
    : server_(std::make_unique<DownloadServer>(items, idleTimeout)),
      items_(new ShareItems(std::move(items), this)) {}

ShareSession::~ShareSession() {
    // After this no event of the server is queued, and queued ones die with this object.
    server_->stop();
    // What shows the share (its window) goes first, while the share it binds to is still whole.
    const QObjectList children = this->children();
    for (QObject* child : children)
        if (child != items_) delete child;
}

std::unique_ptr<ShareSession> ShareSession::start(std::vector<SharedItem> items, const std::string& host,
                                                  std::error_code& error,
                                                  std::chrono::steady_clock::duration idleTimeout) {
    std::unique_ptr<ShareSession> session(new ShareSession(std::move(items), idleTimeout));
    ShareSession* self = session.get();
    DownloadServer::Events events;
    // The server's events arrive on its work queue; the session changes only on its own thread.
    events.downloaded = [self](std::size_t item) {
        QMetaObject::invokeMethod(
            self, [self, row = static_cast<int>(item)] { self->countDownload(row); }, Qt::QueuedConnection);
    };
    events.stopped = [self](std::error_code failure) {
        QMetaObject::invokeMethod(
            self,
            [self, code = failure.value(), description = QString::fromStdString(failure.message())] {
                self->end(Outcome::failed, code, description);
            },
            Qt::QueuedConnection);
    };
    auto started = session->server_->start(host, std::move(events));
    if (auto* failure = std::get_if<std::error_code>(&started)) {
        error = *failure;
        return nullptr;
    }
    error.clear();
    session->address_ = QString::fromStdString(std::get<std::string>(started));
    return session;
}

QObject* ShareSession::itemsObject() const {
    return items_;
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
    server_->stop();
    emit activeChanged();
    emit ended(outcome, code, description);
}

void ShareSession::setSize(int row, std::optional<std::int64_t> size) {
    items_->setSize(row, size);
    if (size && row >= 0) server_->setSize(static_cast<std::size_t>(row), *size);
}

void ShareSession::countDownload(int row) {
    if (!active_) return;
    items_->countDownload(row);
    ++completedDownloads_;
    emit completedDownloadsChanged();
    emit downloaded(row);
}

} // namespace quindle
