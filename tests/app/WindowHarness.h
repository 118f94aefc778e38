#pragma once

#include "app/ArrivalNotifier.h"
#include "app/DesktopServices.h"
#include "receiver/LANReceiver.h"
#include "transfer/TransferModel.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

namespace quindle::test {

// A share that starts and never ends: the model stays in its sharing state.
class StuckShare : public SharingService {
public:
    bool canPerform(const QList<QUrl>&) override { return true; }
    void perform(const QList<QUrl>& items) override { performed.append(items); }
    QList<QList<QUrl>> performed;
};

// An open panel that only counts how often it was shown, and keeps what it was last asked for.
class CountingPanel : public OpenPanel {
public:
    CountingPanel(int& shown, OpenPanelOptions& last) : shown_(shown), last_(last) {}
    void begin(const OpenPanelOptions& options, Completion) override {
        ++shown_;
        last_ = options;
    }

private:
    int& shown_;
    OpenPanelOptions& last_;
};

// Records what the desktop was asked to open instead of opening it.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Stands in for the desktop's file manager on the private session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shownItems;
    QStringList startupIds;
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        shownItems.append(uris);
        startupIds.append(startupId);
    }
};

// A second connection to the private bus owns the file manager's name while it lives, so the
// calls really cross the bus.
class BusFileManager {
public:
    BusFileManager() {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_);
        registered_ = bus.isConnected() &&
                      bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                         QDBusConnection::ExportAllSlots) &&
                      bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    ~BusFileManager() {
        QDBusConnection(name_).unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(name_);
    }
    BusFileManager(const BusFileManager&) = delete;
    BusFileManager& operator=(const BusFileManager&) = delete;
    bool registered() const { return registered_; }

    FakeFileManager manager;

private:
    const QString name_ = QStringLiteral("fake-file-manager");
    bool registered_ = false;
};

// Calls each for the object and everything under it, once each: QObject children, and the items
// that hang from the item tree without being its children (delegates, popups).
void visitTree(QObject* root, QSet<QObject*>& seen, const std::function<void(QObject*)>& each);

// The real window, QML and models, on the offscreen screen: a receiver bound to loopback
// that saves into a temporary folder, a pending list whose shares never end.
class WindowHarness {
public:
    explicit WindowHarness(const QString& receiveFolder = {});
    ~WindowHarness();

    QQuickWindow* window() const { return window_; }
    // The window's engine, which other windows of the program (the share window) use too.
    QQmlApplicationEngine& engine() const { return *engine_; }
    QObject* find(const QString& objectName) const;
    QQuickItem* item(const QString& objectName) const { return qobject_cast<QQuickItem*>(find(objectName)); }
    QList<QObject*> findAll(const QString& objectName) const;
    // Every non-empty `text` the window's objects hold, shown or not.
    QStringList texts() const;
    // Every object of the window, from the window down.
    void visitAll(const std::function<void(QObject*)>& each) const;

    // A real mouse click in the middle of a visible, enabled item.
    bool click(QQuickItem* item);
    // A file in the scratch folder, made on first use.
    QUrl file(const QString& name);

    QTemporaryDir scratch;
    std::shared_ptr<StuckShare> share = std::make_shared<StuckShare>();
    int panelsShown = 0;
    OpenPanelOptions lastPanel;
    std::unique_ptr<LANReceiver> receiver;
    std::unique_ptr<TransferModel> transfer;
    DesktopServices services;
    std::unique_ptr<ArrivalNotifier> notifier;
    OpenedUrls opened;

private:
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow* window_ = nullptr;
};

} // namespace quindle::test
