#include "transfer/LanShareService.h"

#include "receiver/LocalAddress.h"
#include "receiver/ReceiverTexts.h"
#include "share/SharedItem.h"
#include "transfer/ShareSession.h"

#include <QMetaObject>

#include <cerrno>
#include <vector>

namespace quindle {

namespace {

const QString errorDomain = QStringLiteral("app.quindle.share");

// A failure must never read as the user's cancellation.
qint64 failureCode(int code) {
    return code == SharingError::userCancelled ? -1 : code;
}

std::optional<SharedItem> itemAt(const QUrl& url, bool sizeFolder) {
    if (!url.isLocalFile()) return std::nullopt;
    return describeItem(url.toLocalFile().toStdString(), sizeFolder);
}

} // namespace

LanShareService::LanShareService(SharePresenter presenter, AddressSource addresses, QObject* parent)
    : QObject(parent), presenter_(std::move(presenter)),
      addresses_(addresses ? std::move(addresses) : AddressSource(localIPv4)) {}

LanShareService::~LanShareService() = default;

bool LanShareService::canPerform(const QList<QUrl>& items) {
    if (items.isEmpty() || !addresses_()) return false;
    for (const QUrl& url : items)
        if (!itemAt(url, false)) return false;
    return true;
}

void LanShareService::perform(const QList<QUrl>& items) {
    if (session_) return;
    std::vector<SharedItem> shared;
    for (const QUrl& url : items) {
        std::optional<SharedItem> item = itemAt(url, true);
        if (!item) {
            std::error_code gone = std::make_error_code(std::errc::no_such_file_or_directory);
            failLater(items,
                      {failureCode(gone.value()), errorDomain,
                       QString::fromStdString(gone.message()) + QStringLiteral("：") + url.toLocalFile()});
            return;
        }
        shared.push_back(std::move(*item));
    }
    std::optional<std::string> host = addresses_();
    if (!host) {
        failLater(items, {failureCode(EADDRNOTAVAIL), errorDomain, texts::noAddress});
        return;
    }
    std::error_code error;
    session_ = ShareSession::start(std::move(shared), *host, error);
    if (!session_) {
        failLater(items, {failureCode(error.value()), errorDomain, QString::fromStdString(error.message())});
        return;
    }
    session_->setAddresses(candidates_());
    connect(session_.get(), &ShareSession::ended, this,
            [this, items](ShareSession::Outcome outcome, int code, const QString& description) {
                SharingServiceDelegate* told = delegate();
                if (!told) return;
                switch (outcome) {
                case ShareSession::Outcome::shared:
                    told->didShare(*this, items);
                    break;
                case ShareSession::Outcome::cancelled:
                    told->didFail(*this, items, {SharingError::userCancelled, errorDomain, QString()});
                    break;
                case ShareSession::Outcome::failed:
                    told->didFail(*this, items, {failureCode(code), errorDomain, description});
                    break;
                }
            });
    if (presenter_) {
        SharingServiceDelegate* told = delegate();
        presenter_(*session_, told ? told->sourceWindow(*this, items) : nullptr);
    }
}

void LanShareService::failLater(const QList<QUrl>& items, SharingError error) {
    // The share has begun as far as the caller knows; its end is told later, as for any share.
    QMetaObject::invokeMethod(
        this,
        [this, items, error] {
            if (SharingServiceDelegate* told = delegate()) told->didFail(*this, items, error);
        },
        Qt::QueuedConnection);
}

} // namespace quindle
