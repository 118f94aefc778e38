/*
 * Turns a list of URLs into one download share and reports its end to the delegate. perform
 * describes each URL through itemAt, picks an address, starts a ShareSession, connects its end to
 * the delegate, starts the folder walks and hands the session to the presenter last. A failure
 * before the session exists goes through failLater instead. session_ is the state that matters:
 * while it is set, even after the share has ended, perform does nothing, and cancel is what clears
 * it.
 */
#include "transfer/LanShareService.h"

#include "net/LocalAddress.h"
#include "share/SharedItem.h"
#include "texts/Texts.h"
#include "texts/UiLanguage.h"
#include "transfer/LocalPath.h"
#include "transfer/ShareItems.h"
#include "transfer/ShareSession.h"
#include "transfer/TextItem.h"

#include <QMetaObject>

#include <cerrno>
#include <vector>

namespace quindle {

namespace {

const QString errorDomain = QStringLiteral("app.quindle.share");

// A failure must never read as the user's cancellation.
qint64 failureCode(int code) {
    // Any other code passes unchanged, so an errno value reaches the delegate as it is.
    return code == SharingError::userCancelled ? -1 : code;
}

// textNumber counts the texts so far, which name themselves by it.
std::optional<SharedItem> itemAt(const QUrl& url, bool sizeFolder, std::size_t& textNumber) {
    // Text comes first: a URL that textOf reads never falls through to the file branch, even when
    // checkText refuses it.
    if (std::optional<QByteArray> text = textOf(url)) {
        std::string bytes = text->toStdString();
        if (checkText(bytes) != TextProblem::none) return std::nullopt;
        // Counted up only for accepted text: text, file, text gives the texts numbers 1 and 2.
        return textItem(std::move(bytes), ++textNumber, texts::installedLanguageNow());
    }
    if (!url.isLocalFile()) return std::nullopt;
    return describeItem(localPath(url).toStdString(), sizeFolder);
}

} // namespace

// An empty address source or sizer gets its default here; an empty presenter stays empty, and
// perform then shows no window.
LanShareService::LanShareService(SharePresenter presenter, AddressSource addresses, FolderSizer sizer,
                                 QObject* parent)
    : QObject(parent), presenter_(std::move(presenter)),
      addresses_(addresses ? std::move(addresses) : AddressSource(localIPv4)),
      sizer_(sizer ? std::move(sizer) : FolderSizer([](const std::string& path, std::stop_token stop) {
          return folderSize(path, stop);
      })) {}

// Defined here because the header only forward-declares ShareSession, and unique_ptr needs the
// whole type to delete it.
LanShareService::~LanShareService() = default;

// The answer holds only for this moment, so perform describes the items and asks for the address
// again.
bool LanShareService::canPerform(const QList<QUrl>& items) {
    if (items.isEmpty() || !addresses_()) return false;
    std::size_t texts = 0;
    for (const QUrl& url : items)
        if (!itemAt(url, false, texts)) return false;
    return true;
}

void LanShareService::perform(const QList<QUrl>& items) {
    if (session_) return;
    std::vector<SharedItem> shared;
    std::size_t texts = 0;
    for (const QUrl& url : items) {
        // A folder's size comes later, from a walk that must not hold up the window.
        std::optional<SharedItem> item = itemAt(url, false, texts);
        // One refused item refuses the whole share, before a server is started.
        if (!item) {
            std::error_code gone = std::make_error_code(std::errc::no_such_file_or_directory);
            failLater(items, {failureCode(gone.value()), errorDomain,
                              texts::send::itemGone(QString::fromStdString(gone.message()),
                                                    readablePath(localPath(url)))});
            return;
        }
        shared.push_back(std::move(*item));
    }
    std::optional<std::string> host = addresses_();
    if (!host) {
        failLater(items, {failureCode(EADDRNOTAVAIL), errorDomain, texts::noAddress});
        return;
    }
    // Copied before the move below empties shared; walkFolders still needs the paths and their row
    // order.
    const std::vector<SharedItem> described = shared;
    std::error_code error;
    session_ = ShareSession::start(std::move(shared), *host, error);
    if (!session_) {
        failLater(items, {failureCode(error.value()), errorDomain, QString::fromStdString(error.message())});
        return;
    }
    session_->setAddresses(candidates_());
    // Connected before the presenter runs, so an end that comes from the window is not missed. The
    // delegate is looked up when the share ends, not now.
    connect(session_.get(), &ShareSession::ended, this,
            [this, items](ShareSession::Outcome outcome, int code, const QString& description) {
                SharingServiceDelegate* told = delegate();
                if (!told) return;
                switch (outcome) {
                case ShareSession::Outcome::shared:
                    told->didShare(*this, items);
                    break;
                case ShareSession::Outcome::cancelled:
                    // The cancellation code is passed directly here; failures go through
                    // failureCode, which keeps the two apart.
                    told->didFail(*this, items, {SharingError::userCancelled, errorDomain, QString()});
                    break;
                case ShareSession::Outcome::failed:
                    told->didFail(*this, items, {failureCode(code), errorDomain, description});
                    break;
                }
            });
    walkFolders(described);
    if (presenter_) {
        SharingServiceDelegate* told = delegate();
        presenter_(*session_, told ? told->sourceWindow(*this, items) : nullptr);
    }
}

// The index in shared is also the row in the session, so for file, folder, file only row 1 gets a
// walk. Capturing the session by reference works because its destructor deletes the walks, each
// joining its thread, while the session's members still exist.
void LanShareService::walkFolders(const std::vector<SharedItem>& shared) {
    ShareSession& session = *session_;
    for (std::size_t at = 0; at < shared.size(); ++at) {
        if (!shared[at].isFolder) continue;
        const int row = static_cast<int>(at);
        session.items().expectSize(row);
        // A child of the session: a share that goes stops its walks. A walk that fails only
        // leaves the size unknown.
        new FolderWalk(
            shared[at].path, sizer_,
            [&session, row](std::optional<std::int64_t> size) { session.setSize(row, size); },
            session_.get());
    }
}

void LanShareService::cancel() {
    if (!session_) return;
    // The delegate hears of the cancellation inside this call; for a share that has already ended
    // it emits nothing, and only the reset below has an effect.
    session_->cancel();
    // Back from the session's own code, so it can go, and its window with it.
    session_.reset();
}

// With this as context, the queued call is dropped if the service is destroyed first. session_ is
// still null here, so a new perform may start before the failure is delivered.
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
