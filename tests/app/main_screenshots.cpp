#include "AppTestSupport.h"
#include "WindowHarness.h"
#include "app/Translations.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/Requests.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(QuindlePlugin)

namespace {

bool save(QQuickWindow* window, const QDir& dir, const QString& name) {
    // Layouts settle over a few turns of the event loop after a change; a picture is taken
    // of the window as a person would see it a moment later.
    QElapsedTimer settled;
    settled.start();
    while (settled.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // At another scale the name says which, so the pictures sit side by side.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    const QString path = dir.filePath(
        scale.isEmpty() || scale == "1" ? name : QString(name).replace(".png", "-scale" + scale + ".png"));
    const bool saved = window && window->grabWindow().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

bool save(quindle::test::WindowHarness& ui, const QDir& dir, const QString& name) {
    return save(ui.window(), dir, name);
}

// Holds until the window has the size asked for and has laid itself out again.
bool resize(quindle::test::WindowHarness& ui, QSize size) {
    ui.window()->resize(size);
    return quindle::test::waitUntil([&] { return ui.window()->size() == size; });
}

// Where a test phone reaches the receive panel's server once it runs: the page's path, the port,
// and the Host a request names. Empty when it did not start.
struct Receiving {
    std::string path;
    std::uint16_t port = 0;
    std::string host;
};

Receiving startReceiving(quindle::test::WindowHarness& ui) {
    ui.find("mainView")->setProperty("tab", 1);
    ui.receiver->start();
    if (!quindle::test::waitUntil([&] { return ui.receiver->isRunning(); })) return {};
    const QUrl url = ui.receiver->url();
    const auto port = static_cast<std::uint16_t>(url.port());
    return {url.path().toStdString(), port, url.host().toStdString() + ":" + std::to_string(port)};
}

// Files of every kind of name for the pending list.
void addFiles(quindle::test::WindowHarness& ui) {
    ui.transfer->add(
        {ui.file("IMG_2041.HEIC"), ui.file("旅行计划.pdf"),
         ui.file("会议记录 2024-06-12 最终版本（修订稿）包含附件、批注与备注的超长文件名示例.docx"),
         ui.file("截屏 2024-06-12 10.21.33.png"), ui.file("vacation.mov")});
}

// Everything the running panel can show at once: two adapters, a phone that opened the page,
// ufw in the way, and two phones halfway through a file each; look() runs while it shows.
bool whileRunning(quindle::test::WindowHarness& ui, const std::function<bool()>& look) {
    using quindle::test::waitUntil;
    bool ok = true;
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
    const auto port = static_cast<std::uint16_t>(url.port());
    const std::string host = url.host().toStdString() + ":" + std::to_string(port);
    quindle::test::exchange(port,
                            "GET " + url.path().toStdString() + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    ok &= waitUntil([&] { return !ui.receiver->connectedText().isEmpty(); });
    ok &= waitUntil([&] { return !ui.receiver->firewall().hint().isEmpty(); });

    quindle::test::LoopbackClient first(port), second(port);
    const auto upload = [&](quindle::test::LoopbackClient& phone, const std::string& name) {
        return phone.send("POST " + url.path().toStdString() + "upload?name=" + name + " HTTP/1.1\r\nHost: " +
                          host + "\r\nContent-Length: 3400000\r\n\r\n" + std::string(750000, 'x'));
    };
    ok &= upload(first, "IMG_2041.HEIC") && upload(second, "vacation.mov");
    ok &= waitUntil([&] { return ui.receiver->uploads().size() == 2; });
    // A second part a moment later, so the rows have a speed to show.
    ok &= first.send(std::string(750000, 'x')) && second.send(std::string(300000, 'x'));
    ok &= waitUntil([&] {
        const auto& rows = ui.receiver->uploads();
        return rows.size() == 2 && rows[0].bytesPerSecond > 0 && rows[1].bytesPerSecond > 0;
    });
    ok &= look();
    first.reset();
    second.reset();
    ok &= waitUntil([&] { return ui.receiver->uploads().empty(); });
    return ok;
}

// The send panel, the share window and the running receive panel in another language, under
// names that end in its tag.
bool inLanguage(const QDir& dir, quindle::Language language, const QString& tag) {
    using quindle::test::waitUntil;
    const quindle::Translations translations(language);
    bool ok = true;
    {
        quindle::test::WindowHarness ui;
        if (!ui.window()) return false;
        addFiles(ui);
        ok &= save(ui, dir, "send-files-" + tag + ".png");
        // The real share, a file of it downloaded twice.
        ui.shareForReal(
            {ui.scratch.filePath("none"), ui.scratch.filePath("none"), ui.scratch.filePath("none")});
        ui.transfer->send();
        ok &= waitUntil([&] { return ui.shareWindow() != nullptr; });
        if (!ui.shareWindow()) return false;
        const QUrl url(ui.session->address());
        const std::string get = "GET " + url.path().toStdString() +
                                "files/0/IMG_2041.HEIC HTTP/1.1\r\nHost: " + url.host().toStdString() + ":" +
                                std::to_string(url.port()) + "\r\n\r\n";
        for (int i = 0; i < 2; ++i)
            ok &= quindle::test::exchange(static_cast<std::uint16_t>(url.port()), get).find(" 200 ") !=
                  std::string::npos;
        ok &= waitUntil([&] { return ui.session->completedDownloads() == 2; });
        ok &= save(ui.shareWindow(), dir, "share-window-" + tag + ".png");
        ui.session->cancel();
        ok &= waitUntil([&] { return !ui.session; });
    }
    {
        quindle::test::WindowHarness ui;
        if (!ui.window()) return false;
        ok &= whileRunning(ui, [&] { return save(ui, dir, "receive-running-" + tag + ".png"); });
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QUINDLE_OFFSCREEN);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: app_screenshots DIR (QT_SCALE_FACTOR=2 for the pictures at scale 2)\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // At scale 1 every state; at other scales the two the proportions are compared on.
    const bool everyState = qEnvironmentVariable("QT_SCALE_FACTOR", "1") == "1";
    using quindle::test::waitUntil;
    bool ok = true;
    {
        quindle::test::WindowHarness ui;
        if (!ui.window()) return 1;
        const QSize opened = ui.window()->size();
        const QSize smallest(ui.window()->minimumWidth(), ui.window()->minimumHeight());
        if (everyState) ok &= save(ui, dir, "send-empty.png");

        addFiles(ui);
        ok &= save(ui, dir, "send-files.png");
        if (everyState) {
            ok &= resize(ui, smallest);
            ok &= save(ui, dir, "send-files-minimum.png");
            ok &= resize(ui, opened);
            // The alert is for what failed; a copy confirms beside its button.
            ui.find("mainView")
                ->setProperty("notice", "无法打开 KDE Connect：没有安装 KDE Connect，可在系统的软件中心安装");
            ok &= waitUntil([&] { return ui.find("noticeAlert")->property("opened").toBool(); });
            ok &= save(ui, dir, "notice.png");
            ui.find("mainView")->setProperty("notice", QString());
            ui.transfer->clear();
            ui.transfer->add({ui.file("旅行计划.pdf")});
            ui.transfer->addText("会议改到 3 楼 301 室，<b>下午两点</b>\n资料：https://example.com/meeting");
            ok &= save(ui, dir, "send-text.png");
        }
    }
    {
        quindle::test::WindowHarness ui;
        if (!ui.window()) return 1;
        const QSize smallest(ui.window()->minimumWidth(), ui.window()->minimumHeight());
        ok &= whileRunning(ui, [&] {
            bool shown = save(ui, dir, "receive-running.png");
            if (everyState) {
                shown &= resize(ui, smallest);
                shown &= save(ui, dir, "receive-running-minimum.png");
            }
            return shown;
        });
    }
    if (everyState) {
        // A phone that went away part-way through a video beside one still sending: the paused
        // row keeps the bytes held until that phone comes back.
        quindle::test::WindowHarness ui;
        if (!ui.window()) return 1;
        const auto [path, port, host] = startReceiving(ui);
        ok &= port != 0;
        ok &= quindle::test::exchange(
                  port, quindle::test::pieceRequest(host, path, "5f0c2a9e41d38b7c6a1e0f92d4b8c357",
                                                    "4K%20%E8%A7%86%E9%A2%91.mov", 650117120, 0,
                                                    std::string(1300000, 'v')))
                  .find(" 200 ") != std::string::npos;
        quindle::test::LoopbackClient phone(port);
        ok &= phone.send("POST " + path + "upload?name=IMG_2041.HEIC HTTP/1.1\r\nHost: " + host +
                         "\r\nContent-Length: 3400000\r\n\r\n" + std::string(750000, 'x'));
        ok &= waitUntil([&] { return ui.receiver->uploads().size() == 2; });
        ok &= phone.send(std::string(750000, 'x'));
        ok &= waitUntil([&] {
            const auto& rows = ui.receiver->uploads();
            return rows.size() == 2 && (rows[0].bytesPerSecond > 0 || rows[1].bytesPerSecond > 0);
        });
        ok &= save(ui, dir, "receive-paused.png");
        phone.reset();
        ui.receiver->stop();
    }
    if (everyState) {
        // Two photos of one name that came at once, a moment after both were saved: each row
        // under the name its own file was stored under.
        quindle::test::WindowHarness ui;
        if (!ui.window()) return 1;
        const auto [path, port, host] = startReceiving(ui);
        ok &= port != 0;
        ui.receiver->uploadRows()->setSavedLinger(std::chrono::seconds(30));
        const std::string head = "POST " + path + "upload?name=IMG_2041.HEIC HTTP/1.1\r\nHost: " + host +
                                 "\r\nContent-Length: 1830000\r\n\r\n";
        quindle::test::LoopbackClient first(port), second(port);
        ok &= first.send(head + std::string(900000, 'i'));
        ok &= waitUntil([&] { return ui.receiver->uploads().size() == 1; });
        ok &= second.send(head + std::string(900000, 'i'));
        ok &= waitUntil([&] { return ui.receiver->uploads().size() == 2; });
        for (auto* phone : {&second, &first})
            ok &=
                phone->send(std::string(930000, 'i')) && phone->readAll().find(" 201 ") != std::string::npos;
        ok &= waitUntil([&] {
            return ui.receiver->uploadRows()->rowCount() == 2 && ui.receiver->uploadRows()->count() == 0;
        });
        ok &= save(ui, dir, "receive-saved.png");
    }
    if (everyState) {
        // Texts from a phone: a paragraph, a web address with its open button, and one with
        // markup and terminal escapes that must show as the characters they are.
        quindle::test::WindowHarness ui;
        if (!ui.window()) return 1;
        const auto [path, port, host] = startReceiving(ui);
        ok &= port != 0;
        const auto send = [&](const std::string& text) {
            return quindle::test::exchange(port, "POST " + path + "text HTTP/1.1\r\nHost: " + host +
                                                     "\r\nContent-Length: " + std::to_string(text.size()) +
                                                     "\r\n\r\n" + text)
                       .find(" 201 ") != std::string::npos;
        };
        ok &= send("<script>alert(1)</script>\x1b[2J\x1b]0;标题\x07 <b>不是粗体</b>");
        ok &= send("https://example.com/会议/2024-06-12?议程=1");
        ok &= send("明天上午十点在三楼会议室开会，记得带上打印好的方案。\n第二行：停车场入口在东门。\n"
                   "第三行：会后一起吃午饭。\n第四行：这一行在预览里看不到。");
        ok &= waitUntil([&] { return ui.receiver->texts().size() == 3; });
        ok &= ui.click(ui.item("receivedTab"));
        ok &= save(ui, dir, "receive-texts.png");
    }
    if (everyState) {
        // What a run received: two photos of one name, stored under two, a video and a document
        // from a second phone, and texts; first the scanning page with its count, then the
        // received page at the usual and the smallest size.
        quindle::test::WindowHarness ui;
        if (!ui.window()) return 1;
        const QSize smallest(ui.window()->minimumWidth(), ui.window()->minimumHeight());
        const auto [path, port, host] = startReceiving(ui);
        ok &= port != 0;
        const auto post = [&](const std::string& route, const std::string& body) {
            return quindle::test::exchange(port, "POST " + path + route + " HTTP/1.1\r\nHost: " + host +
                                                     "\r\nContent-Length: " + std::to_string(body.size()) +
                                                     "\r\n\r\n" + body)
                       .find(" 201 ") != std::string::npos;
        };
        ok &= post("upload?name=%E4%BC%9A%E8%AE%AE%E7%BA%AA%E8%A6%81.pdf", std::string(182000, 'p'));
        ok &= post("upload?name=vacation.mov", std::string(2400000, 'v'));
        ok &= post("upload?name=IMG_2041.HEIC", std::string(1830000, 'i'));
        ok &= post("upload?name=IMG_2041.HEIC", std::string(1640000, 'i'));
        ok &= post("text", "https://example.com/会议/2024-06-12?议程=1");
        ok &=
            post("text", "明天上午十点在三楼会议室开会，记得带上打印好的方案。\n第二行：停车场入口在东门。");
        ok &= waitUntil(
            [&] { return ui.receiver->received().size() == 4 && ui.receiver->texts().size() == 2; });
        // Any saved row a sample caught has gone.
        ok &= waitUntil([&] { return ui.receiver->uploadRows()->rowCount() == 0; });
        ok &= save(ui, dir, "receive-arrived.png");
        ok &= ui.click(ui.item("receivedTab"));
        ok &= save(ui, dir, "receive-received.png");
        ok &= resize(ui, smallest);
        ok &= save(ui, dir, "receive-received-minimum.png");
    }
    if (everyState) {
        ok &= inLanguage(dir, quindle::Language::english, "en");
        ok &= inLanguage(dir, quindle::Language::traditionalChinese, "zh-TW");
    }
    return ok ? 0 : 1;
}
