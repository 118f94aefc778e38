#include "WindowHarness.h"
#include "app/SceneGraph.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

// The real window receiving, for the benchmark that weighs what the window costs beside the
// terminal receiver: `app_receiving_window FOLDER` shows the receive panel at the window's opening
// size, clicks its start button, prints the upload address (bound to loopback) on its own line,
// saves into FOLDER and runs until its standard input closes.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: app_receiving_window FOLDER\n");
        return 2;
    }
    // The renderer the application itself would pick on this screen.
    quindle::chooseSceneGraph();
    quindle::test::WindowHarness ui(QString::fromLocal8Bit(argv[1]));
    if (!ui.window()) return 1;
    if (!ui.click(ui.item(QStringLiteral("receiveTab")))) return 1;
    QTest::qWait(200);
    if (!ui.click(ui.item(QStringLiteral("receiverButton")))) return 1;
    for (int i = 0; i < 100 && !ui.receiver->isRunning(); ++i)
        QTest::qWait(50);
    if (!ui.receiver->isRunning()) return 1;
    std::printf("%s\n", ui.receiver->url().toString().toUtf8().constData());
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) app.quit();
    });
    return app.exec();
}
