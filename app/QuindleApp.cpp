#include "app/QuindleApp.h"

#include "app/DesktopServices.h"
#include "app/FileDialogOpenPanel.h"
#include "app/MainWindow.h"
#include "app/ShareWindow.h"
#include "app/SingleInstance.h"
#include "app/cli/SignalWatch.h"
#include "receiver/LANReceiver.h"
#include "transfer/LanShareService.h"
#include "transfer/TransferModel.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace quindle {

namespace {

// Set once the window's engine exists; a share shows its window through it.
SharePresenter& sharePresenter() {
    static SharePresenter presenter;
    return presenter;
}

} // namespace

TransferModel& AppDelegate::transfer() {
    static TransferModel model([] { return std::make_shared<LanShareService>(sharePresenter()); },
                               makeFileDialogOpenPanel);
    return model;
}

LANReceiver& AppDelegate::receiver() {
    static LANReceiver service;
    return service;
}

void AppDelegate::openUrls(const QList<QUrl>& urls) {
    transfer().add(urls);
}

void AppDelegate::applicationWillTerminate() {
    receiver().stop();
}

int QuindleApp::run(int argc, char** argv) {
    // A logout or a kill ends the run like closing the window: the receiver is stopped first.
    blockTerminationSignals();
    QApplication app(argc, argv);
    SignalWatch signalWatch;
    QObject::connect(&signalWatch, &SignalWatch::terminationRequested, &app, &QCoreApplication::quit);
    QApplication::setApplicationName(QStringLiteral("quindle"));
    QApplication::setDesktopFileName(QStringLiteral("quindle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quindle/quindle.svg")));
    QApplication::setQuitOnLastWindowClosed(true);

    const QList<QUrl> opened = urlsFromArguments(QApplication::arguments().mid(1), QDir::currentPath());
    SingleInstance instance;
    if (instance.handOver(opened)) return 0;
    instance.listen();

    AppDelegate delegate;
    DesktopServices services;
    QQmlApplicationEngine engine;
    sharePresenter() = shareWindowPresenter(engine, services);
    // The window's first use creates the pending list, then the receiver.
    TransferModel& transfer = AppDelegate::transfer();
    LANReceiver& receiver = AppDelegate::receiver();
    QQuickWindow* window = loadMainWindow(engine, transfer, receiver, services);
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
