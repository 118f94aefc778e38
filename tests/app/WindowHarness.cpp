/*
 * Builds the real main window around a loopback receiver and recording doubles, then lets a test
 * search and click it. The constructor makes the models before loading the QML that takes
 * references to them, and the destructor removes the engine before stopping the receiver. Lookups
 * all go through visitAll, so a window that failed to load or activate leaves them empty.
 */
#include "WindowHarness.h"

#include "app/MainWindow.h"

#include <QDesktopServices>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QVariant>
#include <QtQuickTest/quicktest.h>

namespace quindle::test {

void visitTree(QObject* object, QSet<QObject*>& seen, const std::function<void(QObject*)>& each) {
    if (!object || seen.contains(object)) return;
    // Marked before descending, because an item can be reached both as a QObject child and as a
    // child item.
    seen.insert(object);
    each(object);
    for (QObject* child : object->children())
        visitTree(child, seen, each);
    // Delegates and popups hang from the item tree without being its QObject children.
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems())
            visitTree(child, seen, each);
}

WindowHarness::WindowHarness(const QString& receiveFolder) {
    const QString folder =
        receiveFolder.isEmpty() ? scratch.filePath(QStringLiteral("Downloads/Quindle")) : receiveFolder;
    receiver = std::make_unique<LANReceiver>(folder, QStringLiteral("127.0.0.1"));
    // The model gets the same share the test can inspect, and every panel it asks for adds to the
    // one panelsShown count.
    transfer = std::make_unique<TransferModel>(
        [share = share] { return share; },
        [this] { return std::make_shared<CountingPanel>(panelsShown, lastPanel); });
    // The handler is process-wide and points into this object, so the destructor has to unset it
    // before opened goes.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    // The stand-in that records opened folders is the desktop's folder handler.
    services.setFolderHandlerQuery([] { return std::optional<QString>(QStringLiteral("files.desktop")); });
    engine_ = std::make_unique<QQmlApplicationEngine>();
    notifier = std::make_unique<ArrivalNotifier>(*receiver, services);
    window_ = loadMainWindow(*engine_, *transfer, *receiver, services, *notifier);
    if (window_) {
        window_->requestActivate();
        // Shortcuts reach only the active window.
        if (!QTest::qWaitForWindowExposed(window_) || !QTest::qWaitForWindowActive(window_))
            window_ = nullptr;
    }
}

WindowHarness::~WindowHarness() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Resetting here puts the window's bindings out of the way before stop() changes the
    // receiver's state.
    engine_.reset();
    receiver->stop();
}

void WindowHarness::visitAll(const std::function<void(QObject*)>& each) const {
    QSet<QObject*> seen;
    visitTree(window_, seen, each);
    // The window is no item itself, so its item tree needs a second start; sharing seen keeps each
    // object to one visit.
    if (window_) visitTree(window_->contentItem(), seen, each);
}

QList<QObject*> WindowHarness::findAll(const QString& objectName) const {
    QList<QObject*> found;
    visitAll([&](QObject* object) {
        if (object->objectName() == objectName) found.append(object);
    });
    return found;
}

QStringList WindowHarness::texts() const {
    QStringList found;
    visitAll([&](QObject* object) {
        // Objects without such a property give an invalid QVariant, which the type check drops.
        const QVariant text = object->property("text");
        if (text.typeId() == QMetaType::QString && !text.toString().isEmpty()) found.append(text.toString());
    });
    return found;
}

QObject* WindowHarness::find(const QString& objectName) const {
    const QList<QObject*> found = findAll(objectName);
    return found.isEmpty() ? nullptr : found.first();
}

bool WindowHarness::click(QQuickItem* item) {
    if (!item || !item->isVisible() || !item->isEnabled()) return false;
    // A control that just appeared may still move when the window lays itself out.
    if (!QQuickTest::qWaitForPolish(window_)) return false;
    // An 80 by 30 item at scene position (100, 40) is clicked at (140, 55).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

QUrl WindowHarness::file(const QString& name) {
    const QString path = scratch.filePath(name);
    QFile file(path);
    // An existing file keeps its content, so a test may write its own first.
    if (!file.exists() && file.open(QIODevice::WriteOnly)) file.write("quindle");
    return QUrl::fromLocalFile(path);
}

} // namespace quindle::test
