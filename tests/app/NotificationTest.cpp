/*
 * Runs the window's receiver and notifier against a real dunst on the private session bus and
 * checks both what is shown and what the notification's actions do. Files and texts go in as raw
 * HTTP requests over loopback; dunstctl then counts the notifications, triggers their actions and
 * reads them back, while a helper process watches whether the window asks for attention. Most
 * steps first move the focus to a second window, because arrivals are notified only while the
 * receiver's own window is inactive. Reading the history closes what is on screen, so a test acts
 * on a notification first and reads its text afterwards.
 */
#include "AppTestSupport.h"
#include "WindowHarness.h"
#include "tests/support/LoopbackClient.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRasterWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quindle {
namespace {

using test::waitUntil;
using test::WindowHarness;

const QString notifications = QStringLiteral("org.freedesktop.Notifications");

// Keeps the event loop running while it waits, unlike a plain sleep, so this process still handles
// its timers and D-Bus messages.
void settle(std::chrono::milliseconds time) {
    QTest::qWait(static_cast<int>(time.count()));
}

struct Shown {
    QString summary;
    QString body;
};

// Debian's notification daemon on the tests' own bus and X screen. Its context menu asks a
// stand-in for dmenu, which picks the line of the action the test names, as a person would.
class NotificationDaemon {
public:
    NotificationDaemon() {
        const QString choose = folder_.filePath(QStringLiteral("choose.sh"));
        // The script saves the menu from its standard input beside itself, then prints the first
        // line that contains the text in its .choice file. -F takes that text literally, so the
        // bracket in it is no pattern.
        write(choose, "#!/bin/sh\ncat >\"$0.menu\"\ngrep -F -m1 \"$(cat \"$0.choice\")\" \"$0.menu\"\n");
        // dunst runs the script as a program, and a file made by QFile is not executable by
        // itself.
        QFile::setPermissions(choose, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        choice_ = choose + QStringLiteral(".choice");
        // Nothing times out or leaves by itself while a test looks at it.
        write(folder_.filePath(QStringLiteral("dunstrc")),
              "[global]\n    dmenu = " + choose.toUtf8() +
                  "\n    history_length = 100\n    markup = no\n"
                  "[urgency_low]\n    timeout = 0\n[urgency_normal]\n    timeout = 0\n"
                  "[urgency_critical]\n    timeout = 0\n");
        // log() reads standard output only, so the daemon's error messages are merged into it.
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.start(QStringLiteral("dunst"),
                      {QStringLiteral("-conf"), folder_.filePath(QStringLiteral("dunstrc"))});
        // A started process does not own its bus name yet, and a notification sent before it does
        // would not reach it. running_ is true only once the name is registered.
        running_ =
            daemon_.waitForStarted(5000) && waitUntil([] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(notifications).value();
            });
    }
    // Asks the daemon to end and kills it only if it is still there after five seconds. The last
    // wait collects a killed process, so that QProcess is not destroyed while it runs.
    ~NotificationDaemon() {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) daemon_.kill();
        daemon_.waitForFinished(2000);
    }

    bool running() const { return running_; }
    // Takes the output since the last call; reading it again does not repeat it.
    QByteArray log() { return daemon_.readAll(); }

    // Output that is not a number, such as none at all when dunstctl cannot be run, counts as 0.
    int displayed() {
        return control({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt();
    }
    // Every notification shown so far, newest first, once those still on screen are closed.
    QList<Shown> history() {
        // dunst's history holds only notifications that have left the screen, so they are closed
        // first. Nothing is displayed afterwards: use displayed(), choose() and click() before
        // this.
        control({QStringLiteral("close-all")});
        QList<Shown> shown;
        // dunstctl wraps the list twice: "data" is an array whose first element is the array of
        // notifications. Each field of a notification is again an object with its value under
        // "data".
        const QJsonArray entries = QJsonDocument::fromJson(control({QStringLiteral("history")}))
                                       .object()["data"]
                                       .toArray()[0]
                                       .toArray();
        for (const QJsonValue& entry : entries) {
            const QJsonObject fields = entry.toObject();
            // Entries of other programs on the bus are left out, so they cannot change the counts
            // the tests compare.
            if (fields["appname"].toObject()["data"].toString() != QStringLiteral("Quindle")) continue;
            shown.append({fields["summary"].toObject()["data"].toString(),
                          fields["body"].toObject()["data"].toString()});
        }
        return shown;
    }
    // The action with this key, from the context menu of what is on screen.
    void choose(const QString& key) {
        // The comma and bracket are how a menu line frames the key: "open" is searched for as
        // ",open]", so the same word in a summary or label does not match. The application hears
        // of the action only when its event loop runs again, so callers wait for the effect.
        write(choice_, "," + key.toUtf8() + "]");
        control({QStringLiteral("context")});
    }
    // What a click on the oldest notification on screen does.
    void click() { control({QStringLiteral("action"), QStringLiteral("0")}); }

private:
    // Opening for writing empties the file, so each choice replaces the one before. The file is
    // closed on return, and so complete before dunstctl is run.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    }
    // Blocks for up to ten seconds without running the application's event loop.
    static QByteArray control(const QStringList& arguments) {
        QProcess dunstctl;
        dunstctl.start(QStringLiteral("dunstctl"), arguments);
        dunstctl.waitForFinished(10000);
        return dunstctl.readAllStandardOutput();
    }

    QTemporaryDir folder_;
    QString choice_;
    QProcess daemon_;
    bool running_ = false;
};

// Watches from outside, as the window manager would, whether the window asks for attention.
class AttentionWatch {
public:
    AttentionWatch(QWindow* window, int seconds) {
        watch_.start(qEnvironmentVariable("XDRIVE_PYTHON"),
                     {qEnvironmentVariable("XDRIVE_SCRIPT"), QStringLiteral("demands-attention"),
                      QString::number(window->winId()), QString::number(seconds)});
        // Waits for the helper's first line, so that whatever the test does after ready() falls
        // within the watch.
        ready_ = watch_.waitForReadyRead(10000) && watch_.readLine() == "ready\n";
    }
    ~AttentionWatch() {
        watch_.kill();
        watch_.waitForFinished(2000);
    }
    bool ready() const { return ready_; }
    // Waits for the helper to end by itself, for up to 15 seconds, which is longer than the 10 and
    // 2 seconds the tests have it watch. Only a normal exit with code 0 means that the window
    // asked; a timeout, a crash or another code gives false.
    bool asked() {
        return waitUntil([&] { return watch_.state() == QProcess::NotRunning; }, std::chrono::seconds(15)) &&
               watch_.exitStatus() == QProcess::NormalExit && watch_.exitCode() == 0;
    }

private:
    QProcess watch_;
    bool ready_ = false;
};

// Returns the raw answer, in which callers look for " 201 ". The target is joined directly to the
// path of the receiver's address, so it is given without a leading slash. Content-Length is the
// size in bytes, which for Chinese text in UTF-8 is more than its characters.
std::string send(WindowHarness& ui, const std::string& target, const std::string& body) {
    const QUrl address = ui.receiver->url();
    const std::string authority = "127.0.0.1:" + std::to_string(address.port());
    return test::exchange(static_cast<std::uint16_t>(address.port()),
                          "POST " + address.path().toStdString() + target +
                              " HTTP/1.1\r\nHost: " + authority + "\r\nOrigin: http://" + authority +
                              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

class NotificationTest : public ::testing::Test {
protected:
    // The members are already constructed here, so the first checks report whether the bus, the
    // daemon and the window came up. The receiver must be running before a test calls send(),
    // which takes the port from its address.
    void SetUp() override {
        ASSERT_TRUE(test::PrivateSessionBus::problem().isEmpty())
            << test::PrivateSessionBus::problem().constData();
        ASSERT_TRUE(daemon && daemon->running()) << daemon->log().constData();
        ASSERT_NE(ui.window(), nullptr);
        ui.receiver->start();
        ASSERT_TRUE(waitUntil([&] { return ui.receiver->isRunning(); }));
    }

    // Another window takes the keyboard, as when the user works elsewhere.
    void workElsewhere() {
        elsewhere.resize(200, 100);
        elsewhere.show();
        elsewhere.requestActivate();
        // The window system moves the focus in its own time, so both sides of the change are
        // awaited. A failed ASSERT leaves only this function, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitUntil([&] { return elsewhere.isActive() && !ui.window()->isActive(); }));
    }
    void receiveFile(const std::string& name) {
        ASSERT_NE(send(ui, "upload?name=" + name, "hello").find(" 201 "), std::string::npos);
    }
    QUrl stored(const QString& name) const {
        return QUrl::fromLocalFile(QDir(ui.receiver->directory()).filePath(name));
    }

    // Declared before ui, so the notification service is on the bus before the window is made. The
    // pointer lets a test end the daemon and start another.
    std::unique_ptr<NotificationDaemon> daemon = std::make_unique<NotificationDaemon>();
    WindowHarness ui;
    QRasterWindow elsewhere;
};

// Three arrivals pass through one daemon, so its history grows from 1 to 2 to 3 entries with the
// newest at index 0. Each history() call clears the screen, which is why displayed() is 1 again
// after the next arrival.
TEST_F(NotificationTest, AFileATextAndAPauseInTheBackgroundAreNotifiedAndTheirActionsAct) {
    test::BusFileManager files;
    ASSERT_TRUE(files.registered());
    ASSERT_NO_FATAL_FAILURE(workElsewhere());
    AttentionWatch attention(ui.window(), 10);
    ASSERT_TRUE(attention.ready());

    ASSERT_NO_FATAL_FAILURE(receiveFile("photo.jpg"));
    ASSERT_TRUE(waitUntil([&] { return daemon->displayed() == 1; })) << daemon->log().constData();
    // The taskbar entry asks for attention as well.
    EXPECT_TRUE(attention.asked());
    // Its menu: the file selected in its folder by the file manager, or opened.
    daemon->choose(QStringLiteral("reveal"));
    ASSERT_TRUE(waitUntil([&] { return !files.manager.shownItems.isEmpty(); }));
    EXPECT_EQ(files.manager.shownItems,
              QList<QStringList>{{stored(QStringLiteral("photo.jpg")).toString(QUrl::FullyEncoded)}});
    // This and the click below need the notification to stay on screen after the action before it.
    daemon->choose(QStringLiteral("open"));
    ASSERT_TRUE(waitUntil([&] { return !ui.opened.urls.isEmpty(); }));
    EXPECT_EQ(ui.opened.urls, QList<QUrl>{stored(QStringLiteral("photo.jpg"))});
    // A click on the notification itself opens it too.
    daemon->click();
    ASSERT_TRUE(waitUntil([&] { return ui.opened.urls.size() == 2; }));
    // The window's own status says what it said before.
    EXPECT_EQ(ui.receiver->status(), "已收到：photo.jpg");
    QList<Shown> shown = daemon->history();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].summary, "已收到：photo.jpg");
    EXPECT_EQ(shown[0].body, "来自 127.0.0.1");

    // A text: its first lines, plain, and "复制" copies the whole of it.
    const std::string text = "会议改到明天上午十点。\n<b>地点</b>：三楼\n第三行\n第四行不在通知里";
    ASSERT_NE(send(ui, "text", text).find(" 201 "), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return daemon->displayed() == 1; }));
    daemon->choose(QStringLiteral("copy"));
    ASSERT_TRUE(
        waitUntil([&] { return QGuiApplication::clipboard()->text() == QString::fromStdString(text); }));
    shown = daemon->history();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].summary, "已收到文字");
    // Four lines were sent: the first three are shown and "…" stands for the fourth. The tags are
    // expected as they were typed, not as bold text.
    EXPECT_EQ(shown[0].body, "会议改到明天上午十点。\n<b>地点</b>：三楼\n第三行…");

    // An upload whose phone went away, once.
    const QUrl address = ui.receiver->url();
    const std::string authority = "127.0.0.1:" + std::to_string(address.port());
    {
        test::LoopbackClient phone(static_cast<std::uint16_t>(address.port()));
        ASSERT_TRUE(phone.send("PUT " + address.path().toStdString() +
                               "uploads/0123456789abcdef0123456789abcdef?name=clip.mov&size=4000&offset=0 "
                               "HTTP/1.1\r\nHost: " +
                               authority + "\r\nOrigin: http://" + authority +
                               "\r\nContent-Length: 4000\r\n\r\n" + std::string(1000, 'p')));
        // A reset can discard bytes the server has not read yet, so the 1000 bytes must be taken
        // first for the progress checked below to be right.
        ASSERT_TRUE(phone.readByServer());
        phone.reset();
    }
    ASSERT_TRUE(waitUntil([&] { return daemon->displayed() == 1; }));
    // Gives a repeated notice time to appear; exactly three entries then show that the pause was
    // told once.
    settle(std::chrono::milliseconds(500));
    shown = daemon->history();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].summary, "已暂停：clip.mov");
    // 1000 of 4000 bytes are shown as 1 KB of 4 KB, which fits units of 1000 bytes.
    EXPECT_EQ(shown[0].body, "已收到 1 KB / 4 KB，手机回到页面后自动继续");
}

TEST_F(NotificationTest, ManyFilesInAShortTimeAreOneNotificationThatCountsThem) {
    test::BusFileManager files;
    ASSERT_TRUE(files.registered());
    ASSERT_NO_FATAL_FAILURE(workElsewhere());
    QStringList expected;
    // A phone's files one after another, a little apart: a notification is up before the last.
    for (int i = 1; i <= 12; ++i) {
        // Eleven pauses of 150 ms spread the twelve files over at least 1.65 seconds.
        if (i > 1) settle(std::chrono::milliseconds(150));
        ASSERT_NO_FATAL_FAILURE(receiveFile("photo" + std::to_string(i) + ".jpg"));
        expected.append(stored(QStringLiteral("photo%1.jpg").arg(i)).toString(QUrl::FullyEncoded));
    }
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->received().size() == 12; }));
    // The count reaches 12 on the one notification that is on screen.
    daemon->choose(QStringLiteral("reveal"));
    // An action chosen before the notification is updated names fewer files, so it is chosen again
    // until a call lists all 12. The earlier, shorter calls stay in shownItems, so only the last
    // one is compared.
    ASSERT_TRUE(waitUntil([&] {
        if (files.manager.shownItems.isEmpty() || files.manager.shownItems.last().size() != 12) {
            daemon->choose(QStringLiteral("reveal"));
            return false;
        }
        return true;
    }));
    EXPECT_EQ(files.manager.shownItems.last(), expected);
    EXPECT_EQ(daemon->displayed(), 1);
    const QList<Shown> shown = daemon->history();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].summary, "已收到 12 个文件");
    EXPECT_EQ(shown[0].body, "来自 127.0.0.1");
}

TEST_F(NotificationTest, NothingWhileTheWindowIsActiveOrNotificationsAreOff) {
    ASSERT_TRUE(ui.window()->isActive());
    {
        AttentionWatch attention(ui.window(), 2);
        ASSERT_TRUE(attention.ready());
        ASSERT_NO_FATAL_FAILURE(receiveFile("seen.jpg"));
        ASSERT_NE(send(ui, "text", "看得见").find(" 201 "), std::string::npos);
        ASSERT_TRUE(waitUntil([&] { return ui.receiver->texts().size() == 1; }));
        // Returns only once the two-second watch is over, so the file and the text have had that
        // long to raise a request.
        EXPECT_FALSE(attention.asked());
    }

    // Turned off in the 文件 menu, and remembered.
    QObject* action = ui.find(QStringLiteral("notificationsAction"));
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->property("checked").toBool());
    QMetaObject::invokeMethod(action, "trigger");
    EXPECT_FALSE(ui.notifier->enabled());
    // A separate QSettings object shows that the choice was stored, not just held by the notifier.
    EXPECT_FALSE(QSettings(QStringLiteral("quindle"), QStringLiteral("quindle"))
                     .value("notifications/enabled")
                     .toBool());
    ASSERT_NO_FATAL_FAILURE(workElsewhere());
    ASSERT_NO_FATAL_FAILURE(receiveFile("quiet.jpg"));
    // Two files by now: seen.jpg from the first part and quiet.jpg.
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->received().size() == 2; }));
    // Longer than a notification takes to appear.
    settle(std::chrono::seconds(1));
    EXPECT_EQ(daemon->displayed(), 0);
    // The history reaches back to the daemon's start, so an empty list also covers the file and
    // the text that came while the window was active.
    EXPECT_TRUE(daemon->history().isEmpty());

    // A window opened later reads the setting; turned on again, a file is notified.
    EXPECT_FALSE(ArrivalNotifier(*ui.receiver, ui.services).enabled());
    QMetaObject::invokeMethod(action, "trigger");
    EXPECT_TRUE(ui.notifier->enabled());
    ASSERT_NO_FATAL_FAILURE(receiveFile("loud.jpg"));
    ASSERT_TRUE(waitUntil([&] { return daemon->displayed() == 1; }));
    const QList<Shown> shown = daemon->history();
    ASSERT_EQ(shown.size(), 1);
    // The summary names a single file, so quiet.jpg, which came while notifications were off, is
    // not counted in later.
    EXPECT_EQ(shown[0].summary, "已收到：loud.jpg");
}

TEST_F(NotificationTest, WithoutANotificationServiceNothingFailsAndOneThatComesLaterIsUsed) {
    ASSERT_NO_FATAL_FAILURE(workElsewhere());
    daemon.reset();
    // The daemon's process has ended by now, but the bus may give up its name a little later.
    // Waiting for that makes sure the next file finds no service.
    ASSERT_TRUE(waitUntil([] {
        return !QDBusConnection::sessionBus().interface()->isServiceRegistered(notifications).value();
    }));
    ASSERT_NO_FATAL_FAILURE(receiveFile("alone.jpg"));
    ASSERT_NE(send(ui, "text", "没人看").find(" 201 "), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->texts().size() == 1; }));
    EXPECT_EQ(ui.receiver->status(), "已收到文字");

    // The new daemon starts with an empty history, so the single entry below was shown after this
    // point. alone.jpg and later.jpg make its two files; the text sent in between is not part of
    // the number.
    daemon = std::make_unique<NotificationDaemon>();
    ASSERT_TRUE(daemon->running());
    ASSERT_NO_FATAL_FAILURE(receiveFile("later.jpg"));
    ASSERT_TRUE(waitUntil([&] { return daemon->displayed() == 1; }));
    const QList<Shown> shown = daemon->history();
    ASSERT_EQ(shown.size(), 1);
    // The file no one was told of counts with the next one.
    EXPECT_EQ(shown[0].summary, "已收到 2 个文件");
}

} // namespace
} // namespace quindle
