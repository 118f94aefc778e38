#pragma once

#include "transfer/FolderWalk.h"
#include "net/LocalAddress.h"
#include "transfer/SharingService.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWindow;

namespace quindle {

class ShareSession;
struct SharedItem;

// Shows the window of a running share, attached to parent when there is one. The window ends
// the share through the session (finish, cancel, close) and must not outlive it: the session's
// children go with it.
using SharePresenter = std::function<void(ShareSession& session, QWindow* parent)>;

// The sharing service on Linux: the items are offered for download to a phone's browser at a
// one-time LAN address, shown with its QR code in the share window. Main thread only.
class LanShareService : public QObject, public SharingService {
    Q_OBJECT

public:
    // Where the download server listens: the LAN address, or none when there is no network.
    using AddressSource = std::function<std::optional<std::string>()>;

    // Folders are summed by sizer, on a thread of their own (folderSize when none is given).
    explicit LanShareService(SharePresenter presenter, AddressSource addresses = {}, FolderSizer sizer = {},
                             QObject* parent = nullptr);
    ~LanShareService() override;

    // Yes when a LAN address is there and every item is a readable regular file or folder.
    bool canPerform(const QList<QUrl>& items) override;
    // Starts the download server and shows the share window at once, folders without their size
    // until it is known; the outcome follows through the delegate when the share ends.
    void perform(const QList<QUrl>& items) override;
    void cancel() override;

    // The addresses a running share offers to move to; the product asks the system.
    void setCandidateSource(std::function<std::vector<LocalAddress>()> source) {
        candidates_ = std::move(source);
    }

    // The running or ended share, once perform has started one.
    ShareSession* session() const { return session_.get(); }

private:
    void failLater(const QList<QUrl>& items, SharingError error);
    void walkFolders(const std::vector<SharedItem>& shared);

    SharePresenter presenter_;
    AddressSource addresses_;
    FolderSizer sizer_;
    std::function<std::vector<LocalAddress>()> candidates_ = localIPv4Candidates;
    std::unique_ptr<ShareSession> session_;
};

} // namespace quindle
