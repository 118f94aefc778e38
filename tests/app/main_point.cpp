#include "WindowHarness.h"

#include <QApplication>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

// Prints, in window coordinates, the centre of a named control of the window at its opening size
// with COUNT files pending: `app_item_point NAME COUNT`; with `receive` after them, on the receive
// panel; with `closing`, of the dialog that closing the window raises while those files are being
// sent. Run on the same screen as the
// real application, it tells a test that drives that application from outside where to click.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool closing = argc == 4 && std::strcmp(argv[3], "closing") == 0;
    const bool receive = argc == 4 && std::strcmp(argv[3], "receive") == 0;
    if (argc != 3 && !closing && !receive) {
        std::fprintf(stderr, "usage: app_item_point NAME COUNT [closing|receive]\n");
        return 2;
    }
    quindle::test::WindowHarness ui;
    if (!ui.window()) return 1;
    QList<QUrl> files;
    for (int i = 0, count = std::atoi(argv[2]); i < count; ++i)
        files.append(ui.file(QStringLiteral("file %1.txt").arg(i)));
    ui.transfer->add(files);
    if (receive) {
        QQuickItem* tabs = ui.item(QStringLiteral("directionPicker"));
        if (!tabs || !tabs->setProperty("currentIndex", 1)) return 1;
    }
    if (closing) {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        ui.transfer->send();
        ui.window()->close();
        QObject* guard = ui.find(QStringLiteral("closeGuard"));
        if (!guard || !QTest::qWaitFor([&] { return qobject_cast<QWindow*>(guard)->isVisible(); })) return 1;
    }
    if (!QQuickTest::qWaitForPolish(ui.window())) return 1;
    QQuickItem* item = ui.item(QString::fromLocal8Bit(argv[1]));
    if (!item || !item->isVisible()) return 1;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    std::printf("%d %d\n", qRound(centre.x()), qRound(centre.y()));
    return 0;
}
