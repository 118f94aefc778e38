#include "app/MainWindow.h"

#include "app/ArrivalNotifier.h"
#include "app/DesktopServices.h"
#include "app/EnabledStateAccessible.h"
#include "app/FileIconProvider.h"
#include "app/Symbols.h"
#include "receiver/LANReceiver.h"
#include "texts/UiLanguage.h"
#include "transfer/TransferModel.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>

namespace quindle {

namespace {
// Han characters in the forms their readers learnt: Taiwan's for Traditional Chinese, the
// mainland's for Simplified and for the Chinese in an English window's file names.
QString cjkFamily() {
    return texts::installedLanguageNow() == Language::traditionalChinese ? QStringLiteral("Noto Sans CJK TC")
                                                               : QStringLiteral("Noto Sans CJK SC");
}

// Tells the window the room its screen leaves it, frame taken off.
void tellRoom(QQuickWindow& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QSize room = screen->availableGeometry().size().shrunkBy(window.frameMargins());
    window.setProperty("roomWidth", room.width());
    window.setProperty("roomHeight", room.height());
}
} // namespace

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, TransferModel& transfer, LANReceiver& receiver,
                             DesktopServices& services, ArrivalNotifier& notifier) {
    // Fusion takes the window's accent as the fill of prominent buttons. The style is fixed once
    // per process, before the first window.
    static const bool styled = [] {
        if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
            QQuickStyle::setStyle(QStringLiteral("Fusion"));
        return true;
    }();
    Q_UNUSED(styled);
    exposeEnabledState();
    // One family for Latin and Chinese alike keeps mixed lines even.
    if (const QString family = cjkFamily(); QFontDatabase::families().contains(family)) {
        QFont font = QGuiApplication::font();
        font.setFamilies({family});
        QGuiApplication::setFont(font);
    }
    // The footer's label reads the version the build was configured with.
    QCoreApplication::setApplicationVersion(QStringLiteral(QUINDLE_VERSION));
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine.addImageProvider(QStringLiteral("fileicon"), new FileIconProvider);
    engine.setInitialProperties({
        {QStringLiteral("transfer"), QVariant::fromValue<QObject*>(&transfer)},
        {QStringLiteral("receiver"), QVariant::fromValue<QObject*>(&receiver)},
        {QStringLiteral("services"), QVariant::fromValue<QObject*>(&services)},
        {QStringLiteral("notifier"), QVariant::fromValue<QObject*>(&notifier)},
    });
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quindle/qml/QuindleWindow.qml")));
    const QList<QObject*> roots = engine.rootObjects();
    QQuickWindow* window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.last());
    notifier.setWindow(window);
    if (window) {
        tellRoom(*window);
        // The frame a window manager adds is known once it has framed the window.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [window] { tellRoom(*window); },
            Qt::SingleShotConnection);
    }
    return window;
}

} // namespace quindle
