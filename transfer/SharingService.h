#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWindow;

namespace quindle {

class SharingService;

// Why a share did not complete.
struct SharingError {
    // The code a service reports when the user cancelled in its window, whatever the domain.
    static constexpr qint64 userCancelled = 3072;

    qint64 code = 0;
    QString domain;
    QString description;
};

// Told how a share ended. Exactly one of didShare and didFail arrives per perform(), on the main thread.
class SharingServiceDelegate {
public:
    virtual void didShare(SharingService& service, const QList<QUrl>& items) = 0;
    virtual void didFail(SharingService& service, const QList<QUrl>& items, const SharingError& error) = 0;
    // The window the service's own window belongs to, or none.
    virtual QWindow* sourceWindow(SharingService& service, const QList<QUrl>& items) = 0;

protected:
    ~SharingServiceDelegate() = default;
};

// Hands a list of file URLs to a way of sending them to a nearby phone. Lives on the main thread.
class SharingService {
public:
    virtual ~SharingService() = default;

    // Whether these items can be shared now.
    virtual bool canPerform(const QList<QUrl>& items) = 0;
    // Starts the share and returns at once; the outcome arrives later through the delegate.
    virtual void perform(const QList<QUrl>& items) = 0;
    // Ends a running share as the user's cancelling would, and lets go of its window at once;
    // the outcome is told through the delegate as usual. Nothing when no share runs.
    virtual void cancel() {}

    // Not owned: a delegate that goes away first clears itself here.
    void setDelegate(SharingServiceDelegate* delegate) { delegate_ = delegate; }
    SharingServiceDelegate* delegate() const { return delegate_; }

private:
    SharingServiceDelegate* delegate_ = nullptr;
};

// Yields the service to share with, or none when there is no way to share right now.
using SharingServiceProvider = std::function<std::shared_ptr<SharingService>()>;

// No way to share exists on this system, so every send reports the service as unavailable.
struct NoSharingService {
    std::shared_ptr<SharingService> operator()() const { return nullptr; }
};

} // namespace quindle
