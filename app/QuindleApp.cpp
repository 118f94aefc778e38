#include "app/QuindleApp.h"

#include "app/ArrivalNotifier.h"
#include "app/DesktopServices.h"
#include "app/FileDialogOpenPanel.h"
#include "app/MainWindow.h"
#include "app/SceneGraph.h"
#include "app/ShareWindow.h"
#include "app/Translations.h"
#include "app/SingleInstance.h"
#include "app/cli/SignalWatch.h"
#include "receiver/LANReceiver.h"
#include "receiver/PortMemory.h"
#include "transfer/LanShareService.h"
#include "transfer/LocalPath.h"
#include "transfer/TransferModel.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>

namespace quindle {

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

AppDelegate::~AppDelegate() = default;

TransferModel& AppDelegate::transfer() {
    if (!transfer_) {
        transfer_ = std::make_unique<TransferModel>(
            [this] { return std::make_shared<LanShareService>(presenter_); }, makeFileDialogOpenPanel);
    }
    return *transfer_;
}

LANReceiver& AppDelegate::receiver() {
    if (!receiver_) receiver_ = std::make_unique<LANReceiver>();
    return *receiver_;
}

void AppDelegate::openUrls(const QList<QUrl>& urls) {
    transfer().add(urls);
}

void AppDelegate::applicationWillTerminate() {
    receiver().stop();
    // The share's window and server go now, while the window system is still there.
    transfer().cancelShare();
}

int QuindleApp::run(int argc, char** argv) {
    // A logout or a kill ends the run like closing the window: the receiver is stopped first.
    blockTerminationSignals();
    QApplication app(argc, argv);
    SignalWatch signalWatch;
    QObject::connect(&signalWatch, &SignalWatch::terminationRequested, &app, &QCoreApplication::quit);
    QApplication::setApplicationName(QStringLiteral("quindle"));
    // Settings live in ~/.config/quindle/quindle.conf.
    QApplication::setOrganizationName(QStringLiteral("quindle"));
    QApplication::setDesktopFileName(QStringLiteral("quindle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quindle/quindle.svg")));
    QApplication::setQuitOnLastWindowClosed(true);
    const Translations translations(userLanguage());
    chooseSceneGraph();

    // From argv as the application object left it (Qt's own options taken out): a file's name
    // reaches the list as the bytes the system gave.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(argv[i]);
    const QList<QUrl> opened = urlsFromArguments(arguments, resolvedPath("."));
    SingleInstance instance;
    if (instance.handOver(opened)) return 0;
    instance.listen();

    // Declared after the application object, so destroyed before it: the models and whatever
    // window a share still holds never outlive the window system.
    AppDelegate delegate;
    DesktopServices services;
    // The window's first use creates the pending list, then the receiver.
    TransferModel& transfer = delegate.transfer();
    LANReceiver& receiver = delegate.receiver();
    rememberPort(receiver, new QSettings(QStringLiteral("quindle"), QStringLiteral("quindle"), &receiver));
    // Before the engine, so the window that reads it goes first.
    ArrivalNotifier notifier(receiver, services);
    QQmlApplicationEngine engine;
    delegate.setSharePresenter(shareWindowPresenter(engine, services));
    QQuickWindow* window = loadMainWindow(engine, transfer, receiver, services, notifier);
    if (!window) return 1;

    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    QObject::connect(&instance, &SingleInstance::opened, &delegate,
                     [&delegate, window](const QList<QUrl>& urls) {
                         if (!urls.isEmpty()) delegate.openUrls(urls);
                         window->show();
                         window->raise();
                         window->requestActivate();
                     });
    if (!opened.isEmpty()) delegate.openUrls(opened);
    return app.exec();
}

} // namespace quindle
