#include "AppTestSupport.h"
#include "WindowHarness.h"
#include "tests/support/LoopbackClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

namespace {

bool save(quindle::test::WindowHarness& ui, const QDir& dir, const QString& name) {
    // Layouts settle over a few turns of the event loop after a change; a picture is taken
    // of the window as a person would see it a moment later.
    QElapsedTimer settled;
    settled.start();
    while (settled.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
    using quindle::test::waitUntil;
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
        ok &= waitUntil([&] { return ui.receiver->isRunning(); });
        ok &= save(ui, dir, "receive-running.png");

        {
            // A phone halfway through a file, held there while the picture is taken.
            const QUrl url = ui.receiver->url();
            quindle::test::LoopbackClient phone(static_cast<std::uint16_t>(url.port()));
            ok &= phone.send("POST " + url.path().toStdString() +
                             "upload?name=IMG_2041.HEIC HTTP/1.1\r\nHost: " + url.host().toStdString() + ":" +
                             std::to_string(url.port()) + "\r\nContent-Length: 3400000\r\n\r\n" +
                             std::string(750000, 'x'));
            // Two parts a moment apart, so the row has a speed to show.
            ok &= waitUntil([&] {
                return !ui.receiver->uploads().empty() && ui.receiver->uploads().front().written == 750000;
            });
            ok &= phone.send(std::string(750000, 'x'));
            ok &= waitUntil([&] {
                return !ui.receiver->uploads().empty() && ui.receiver->uploads().front().written == 1500000 &&
                       ui.receiver->uploads().front().bytesPerSecond > 0;
            });
            ok &= save(ui, dir, "receive-upload.png");
            phone.reset();
            ok &= waitUntil([&] { return ui.receiver->uploads().empty(); });
        }

        ui.find("mainView")->setProperty("notice", "上传地址已复制。关闭接收后，这个地址会失效。");
        ok &= waitUntil([&] { return ui.find("noticeAlert")->property("opened").toBool(); });
        ok &= save(ui, dir, "notice.png");
    }
    {
        // Two adapters, a phone that opened the page, and ufw in the way.
        quindle::test::WindowHarness ui;
        if (!ui.window()) return 1;
        ui.window()->resize(830, 900);
        ui.receiver->setCandidateSource([] {
            return std::vector<quindle::LocalAddress>{{"127.0.0.1", "enp3s0"}, {"10.0.0.5", "wlp2s0"}};
        });
        QFile conf(ui.scratch.filePath("ufw.conf")), defaults(ui.scratch.filePath("default-ufw"));
        ok &= conf.open(QIODevice::WriteOnly) && conf.write("ENABLED=yes\n") > 0;
        ok &= defaults.open(QIODevice::WriteOnly) && defaults.write("DEFAULT_INPUT_POLICY=\"DROP\"\n") > 0;
        conf.close();
        defaults.close();
        ui.receiver->firewall().setUfwFiles({conf.fileName(), defaults.fileName(), ui.scratch.filePath("none")});
        ui.receiver->firewall().setBusAddress("unix:path=" + ui.scratch.filePath("no-bus"));
        ui.find("mainView")->setProperty("tab", 1);
        ui.receiver->start();
        ok &= waitUntil([&] { return ui.receiver->isRunning(); });
        const QUrl url = ui.receiver->url();
        quindle::test::exchange(static_cast<std::uint16_t>(url.port()),
                                "GET " + url.path().toStdString() + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                    std::to_string(url.port()) + "\r\n\r\n");
        ok &= waitUntil([&] { return !ui.receiver->connectedText().isEmpty(); });
        ok &= waitUntil([&] { return !ui.receiver->firewall().hint().isEmpty(); });
        ok &= save(ui, dir, "receive-addresses.png");
    }
    return ok ? 0 : 1;
}
