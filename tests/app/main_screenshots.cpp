#include "AppTestSupport.h"
#include "WindowHarness.h"

#include <QApplication>
#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

namespace {

bool save(quindle::test::WindowHarness& ui, const QDir& dir, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = dir.filePath(name);
    const bool saved = ui.window()->grabWindow().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: app_screenshots DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    using quindle::test::waitFor;
    bool ok = true;
    {
        quindle::test::WindowHarness ui;
        if (!ui.window()) return 1;
        ok &= save(ui, dir, "send-empty.png");

        ui.transfer->add(
            {ui.file("IMG_2041.HEIC"), ui.file("旅行计划.pdf"),
             ui.file("会议记录 2024-06-12 最终版本（修订稿）包含附件、批注与备注的超长文件名示例.docx"),
             ui.file("截屏 2024-06-12 10.21.33.png"), ui.file("vacation.mov")});
        ok &= save(ui, dir, "send-files.png");

        ui.find("mainView")->setProperty("tab", 1);
        ui.receiver->start();
        ok &= waitFor([&] { return ui.receiver->isRunning(); });
        ok &= save(ui, dir, "receive-running.png");

        ui.find("mainView")->setProperty("notice", "上传地址已复制。关闭接收后，这个地址会失效。");
        ok &= waitFor([&] { return ui.find("noticeAlert")->property("opened").toBool(); });
        ok &= save(ui, dir, "notice.png");
    }
    return ok ? 0 : 1;
}
