/*
 * Drives the whole application window from inside the process: keys, clicks, drags and raw HTTP
 * requests go in, and what the window shows, stores or hands to the desktop is read back. Most
 * tests run on a fixture whose harness holds the window together with the transfer and receiver
 * objects behind it, and they find controls by object name. Since bindings, layout and the network
 * settle over turns of the event loop, a test usually acts, waits for a condition with a time
 * limit and only then compares. Asserts mark the steps that later lines rest on, and expectations
 * the facts under test. Order matters inside a test: the receive panel must be on screen before
 * its buttons are clicked, and the receiver must run before its address is read.
 */
#include "AppTestSupport.h"
#include "Phone.h"
#include "WindowHarness.h"
#include "app/FileDialogOpenPanel.h"
#include "share/DownloadPage.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/PlatformTexts.h"
#include "upload/UploadPage.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusError>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlExpression>
#include <QQmlIncubationController>
#include <QQmlProperty>
#include <QScreen>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace quindle {
namespace {

using test::platformQString;
using test::waitUntil;
using test::WindowHarness;

// A null object reads as empty text, so a wrong object name fails a comparison with real words
// instead of crashing. A comparison with an empty string would pass for a missing object too.
QString text(QObject* object) {
    return object ? object->property("text").toString() : QString();
}
// isVisible() covers the ancestors as well: an item in a hidden panel is not shown, whatever its
// own flag says. A null item also counts as not shown, so an EXPECT_FALSE on this passes when the
// name finds nothing; pair it with a check that the same item does appear.
bool shown(QQuickItem* item) {
    return item && item->isVisible();
}
// Reads through the property system, so it works for items and for popups alike. An object without
// such a property gives an invalid variant, which turns into false.
bool enabled(QObject* object) {
    return object && object->property("enabled").toBool();
}
// A value the QML of the object sees, such as "icon.color".
QVariant qmlValue(QObject* object, const QString& expression) {
    // The expression runs in the QML context of the object with the object as its scope, so
    // grouped properties, enum names and singletons its file imports resolve as they would in that
    // file. Plain property() cannot follow a dotted name. A failed evaluation gives an invalid
    // variant, which reads as 0 or false.
    QQmlExpression evaluated(qmlContext(object), object, expression);
    return evaluated.evaluate();
}
QString accessibleName(QObject* object) {
    // Qt keeps the interface it returns and owns it, so no caller deletes it. Objects that have
    // none give an empty name.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The confirmation a copy button shows beside itself.
QObject* copiedNote(QObject* button) {
    // The search goes down from the button and not from the window, because several copy buttons
    // carry a note under this same object name.
    return button ? button->findChild<QObject*>("copiedNote") : nullptr;
}

// Each test gets a fixture of its own, so a window, list or receiver changed by one test does not
// reach the next.
class WindowTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, which is why the tests use
    // window() without checking it again.
    void SetUp() override { ASSERT_NE(ui.window(), nullptr); }

    QObject* mainView() const { return ui.find("mainView"); }
    // The notice lives in a property of the main view: writing text there raises the alert, and
    // dismissing the alert empties it. Tests use it in both directions.
    QString notice() const { return mainView()->property("notice").toString(); }
    // "visible" already holds while the alert is still opening or closing. A test that sends it a
    // key waits for "opened" instead.
    bool alertUp() const { return ui.find("noticeAlert")->property("visible").toBool(); }

    // The receive panel is taller than the default window; give every control room on screen.
    void showReceivePanel() {
        // The resize comes before the click so that the panel is laid out in the taller window
        // from the start. An assert in a helper returns from the helper alone; a test that must
        // stop there as well has to check for the failure itself.
        ui.window()->resize(830, 1300);
        ASSERT_TRUE(ui.click(ui.item("receiveTab")));
        ASSERT_TRUE(waitUntil([&] { return shown(ui.item("receivePanel")); }));
    }
    // Clicks the button a user would, so the receive panel has to be in front. The same button
    // also stops a running receiver, so this is for a receiver that is off.
    void startReceiver() {
        ASSERT_TRUE(ui.click(ui.item("receiverButton")));
        ASSERT_TRUE(waitUntil([&] { return ui.receiver->isRunning(); }));
    }

    // Drags a mime payload onto the drop zone and drops it; answers whether the drop was taken.
    bool drop(const QMimeData& data, bool* targetedWhileOver = nullptr) {
        QQuickItem* zone = ui.item("dropZone");
        // Half way across and 12 below the top edge of the zone, turned into scene coordinates
        // because the events go to the window, which finds the target by position. A zone 400 wide
        // at (20, 100) gives (220, 112).
        const QPoint at = zone->mapToScene(QPointF(zone->width() / 2, 12)).toPoint();
        // The event holds only a pointer to the payload, so the caller's data must live until this
        // function returns.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ui.window(), &enter);
        // Read between the two events, the only moment at which the zone is hovered; the drop ends
        // the hover.
        if (targetedWhileOver) *targetedWhileOver = zone->property("targeted").toBool();
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ui.window(), &dropped);
        // The accept flag left on the event after delivery tells whether something in the window
        // took the drop.
        return dropped.isAccepted();
    }

    // A member, so the window is built with the fixture and goes away with it, after the test body
    // has ended.
    WindowHarness ui;
};

TEST_F(WindowTest, OpensOnTheSendPanelAtItsSizesWithoutBadgeOrAlert) {
    EXPECT_EQ(ui.window()->title(), "Quindle");
    // The main view is measured instead of the window, because the window is higher by its menu
    // bar.
    EXPECT_EQ(ui.item("mainView")->size(), QSizeF(830, 680));
    // What the window has beyond 680 is the menu bar, whose height depends on style and font. With
    // a bar of 30 the window is 710 high and its minimum 650, and 650 - 30 gives the 620 expected
    // below.
    const int menuBar = ui.window()->height() - 680;
    EXPECT_EQ(ui.window()->minimumWidth(), 760);
    EXPECT_EQ(ui.window()->minimumHeight() - menuBar, 620);

    EXPECT_TRUE(shown(ui.item("sendPanel")));
    EXPECT_FALSE(shown(ui.item("receivePanel")));
    EXPECT_FALSE(shown(ui.item("runningBadge")));
    EXPECT_FALSE(alertUp());
    EXPECT_FALSE(shown(ui.item("pendingList")));
    EXPECT_EQ(text(ui.find("sendMessage")), platformQString("transferInitial"));
    // With nothing in the list there is nothing to send, so only the button that adds files can be
    // used.
    EXPECT_FALSE(enabled(ui.find("sendButton")));
    EXPECT_TRUE(enabled(ui.find("chooseButton")));
    // The two literals are joined at compile time, so QUINDLE_VERSION has to be a string literal.
    EXPECT_EQ(text(ui.find("versionLabel")), "v" QUINDLE_VERSION);
}

TEST_F(WindowTest, RunningReceiverShowsBadgeButtonAndScannableAddressUntilStopped) {
    showReceivePanel();
    EXPECT_EQ(text(ui.find("receiverButton")), "开启局域网接收");
    // Checked before the start, so that its later appearance is known to come from the receiver.
    EXPECT_FALSE(shown(ui.item("qrBlock")));
    startReceiver();

    // Kept as the one value that the address field and the decoded picture are both compared with.
    const QString address = ui.receiver->url().toString();
    // An assert, since the rest of the test has no meaning without an address. It also shows that
    // the harness keeps the receiver on the loopback address.
    ASSERT_TRUE(address.startsWith("http://127.0.0.1:"));
    EXPECT_TRUE(waitUntil([&] { return shown(ui.item("runningBadge")); }));
    EXPECT_EQ(text(ui.find("receiverButton")), "关闭接收");
    EXPECT_TRUE(shown(ui.item("qrBlock")));
    EXPECT_EQ(text(ui.find("uploadAddress")), address);
    EXPECT_EQ(text(ui.find("receiverStatus")), platformQString("receiverReady"));

    // What a phone's camera would see: the code as drawn in the window.
    QQuickItem* code = ui.item("qrCode");
    // Without this a code that could not be made would show up only as a failed decoding further
    // down, with nothing to say why.
    ASSERT_TRUE(code->property("available").toBool());
    EXPECT_EQ(accessibleName(code), "用手机相机扫描此二维码打开上传页面");
    // The layout has to be finished before the grab, or the picture could show the code at a place
    // it is about to leave.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
    const QImage window = ui.window()->grabWindow();
    // Takes 10 units more on every side, because a QR reader needs a plain border around the code
    // to find it.
    const QRectF area = code->mapRectToScene(QRectF(-10, -10, code->width() + 20, code->height() + 20));
    // The grabbed picture is in device pixels and the items in window units. With a ratio of 2, an
    // area at (290, 190) of 200 by 200 is cut out at (580, 380) with 400 by 400.
    const qreal scale = window.width() / qreal(ui.window()->width());
    const QImage drawn = window.copy(QRectF(area.topLeft() * scale, area.size() * scale).toRect());
    // Enlarged to twice its size so that each module covers more pixels for the decoder. The
    // result is compared as bytes with the address in UTF-8.
    EXPECT_EQ(test::decodeQr(drawn.scaled(drawn.size() * 2)), address.toUtf8());

    // The second click on the same button turns the receiver off.
    ASSERT_TRUE(ui.click(ui.item("receiverButton")));
    EXPECT_TRUE(waitUntil([&] { return !shown(ui.item("runningBadge")); }));
    EXPECT_FALSE(shown(ui.item("qrBlock")));
    EXPECT_EQ(text(ui.find("receiverButton")), "开启局域网接收");
    // A receiver that has been stopped says something else than one never started, because a code
    // scanned earlier no longer leads anywhere.
    EXPECT_EQ(text(ui.find("receiverStatus")), "接收已关闭，原二维码已失效");
}

// Every text that says where files go and which app to use is the one for this computer,
// its phones and KDE Connect; nothing the window holds names another platform.
TEST_F(WindowTest, TextsSpeakOfThisComputerAndItsPhones) {
    // find() reaches objects in a hidden panel too, so the status can be read without leaving the
    // send panel.
    EXPECT_EQ(text(ui.find("receiverStatus")), platformQString("receiverInitial"));
    // Started directly and not by a click, since only the wording is under test and the receive
    // panel is not in front.
    ui.receiver->start();
    ASSERT_TRUE(
        waitUntil([&] { return text(ui.find("receiverStatus")) == platformQString("receiverReady"); }));

    // Collected after the status has changed, so the words for a running receiver are in the list
    // as well.
    const QStringList texts = ui.texts();
    for (const char* key : {"sendSegment", "footer", "dropZoneTitle", "sendButton", "sendHint",
                            "transferInitial", "nearbyHeading", "nearbyText", "nearbyButton", "lanCardTitle"})
        EXPECT_TRUE(texts.contains(platformQString(key))) << key;
    // With an empty word list the loops below would compare nothing and pass.
    ASSERT_FALSE(test::neverShownWords().empty());
    for (const QString& shown : texts)
        for (const std::string& word : test::neverShownWords())
            EXPECT_FALSE(shown.contains(QString::fromStdString(word))) << shown.toStdString();

    QObject* send = ui.find("sendButton");
    EXPECT_EQ(text(send), platformQString("sendButton"));
    // icon.source is a grouped property, which QQmlProperty resolves and QObject::property() does
    // not.
    EXPECT_EQ(QQmlProperty::read(send, "icon.source").toUrl(), QUrl("qrc:/quindle/icons/qrcode.svg"));
    // The ":" path and the "qrc:" URL above name the same resource. The button would accept a URL
    // that leads nowhere, so the file is checked for itself.
    EXPECT_TRUE(QFile::exists(":/quindle/icons/qrcode.svg"));
}

// The window's QML as built in, and both pages a phone gets: no text names another platform.
// The window opens within the room its screen leaves it, frame and all, and uses that room; its
// smallest size bends with it. The window tests' own screen is larger than the window: this runs
// on small screens of its own (app_opening_size_*), and the main run leaves it out.
TEST(WindowOpening, NeverLargerThanTheRoomTheScreenLeaves) {
    // A plain TEST has no fixture, so it builds its own harness and repeats the check for a
    // window.
    WindowHarness ui;
    ASSERT_NE(ui.window(), nullptr);
    // The available geometry leaves out what the desktop keeps for itself, such as panels.
    const QRect room = ui.window()->screen()->availableGeometry();
    // Stops the run on a large screen, where the comparisons below would say nothing about
    // shrinking.
    ASSERT_LT(room.height(), 1000) << "a screen with room for the whole window shows nothing here";
    ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
    // The frame geometry includes title bar and borders. Comparing the bare window size would let
    // the decoration hang over the edge.
    const QRect frame = ui.window()->frameGeometry();
    EXPECT_LE(frame.width(), room.width());
    // The height must fill the room exactly, while the width only has to stay within it.
    EXPECT_EQ(frame.height(), room.height());
    // The usual minimum cannot stand on a low screen. In a room of 600 the window is at most 600
    // high, so its minimum has to give way below the usual 620 and menu bar.
    EXPECT_LE(ui.window()->minimumHeight(), ui.window()->height());
    EXPECT_LE(ui.window()->minimumWidth(), ui.window()->width());
    // What the window needs at the least still shows: the tabs and the button that adds files.
    for (const char* name : {"receiveTab", "chooseButton"}) {
        QQuickItem* item = ui.item(name);
        ASSERT_NE(item, nullptr) << name;
        // The box is in scene coordinates, so its lower edge can be compared with the window
        // height directly. The top tabs and the button further down are both tested because a low
        // window cuts from below.
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        EXPECT_LE(box.bottom(), ui.window()->height()) << name;
    }
}

TEST(BuiltTexts, NameNoOtherPlatform) {
    QStringList qmlFiles;
    // Walks the compiled-in resources and not the source tree, so it reads what the program really
    // carries.
    for (QDirIterator files(":/qt/qml/Quindle", {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
         files.hasNext();)
        qmlFiles.append(files.next());
    // A changed module path would leave the iterator empty and the test would pass having read
    // nothing. The lower bound turns that into a failure.
    ASSERT_GE(qmlFiles.size(), 10) << "the window's QML is not in the resources where it is looked for";

    // Each source is kept with a label, so a failure can say which QML file or page holds the
    // word.
    std::vector<std::pair<QString, QString>> sources;
    for (const QString& path : qmlFiles) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        sources.emplace_back(path, QString::fromUtf8(file.readAll()));
    }
    // Must outlive the downloadPage() call below, which is given a pointer to it and a count of
    // one.
    const SharedItem item{"/tmp/报告.pdf", "报告.pdf", false, 1234};
    sources.emplace_back("upload page", QString::fromStdString(uploadPage()));
    sources.emplace_back("download page", QString::fromStdString(downloadPage({&item, 1})));
    // The search covers the complete source text, so a word in a QML comment or an identifier
    // fails as well as one in a visible string.
    for (const auto& [name, source] : sources)
        for (const std::string& word : test::neverShownWords())
            EXPECT_FALSE(source.contains(QString::fromStdString(word)))
                << name.toStdString() << " names " << word;
}

TEST_F(WindowTest, OtherAddressesAreOfferedAndWhoOpenedThePageIsShown) {
    // Has to be set before the receiver starts. Two loopback addresses make a choice possible
    // without depending on the network cards of the computer.
    ui.receiver->setCandidateSource([] {
        return std::vector<LocalAddress>{{"127.0.0.1", "lo"}, {"127.0.0.2", "lo2"}};
    });
    showReceivePanel();
    startReceiver();
    // The menu button appears only because there is a second address to offer.
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("addressMenuButton")); }));
    // The receiver runs but nobody has asked for the page yet, so there is no one to name.
    EXPECT_FALSE(shown(ui.item("connectedLine")));

    // Someone opens the page: the line names the address.
    const QUrl first = ui.receiver->url();
    // A minimal request written by hand: the path comes from the receiver's own URL, and the empty
    // line ends the headers.
    const std::string page = "GET " + first.path().toStdString() +
                             " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(first.port()) + "\r\n\r\n";
    // The page has to be answered with success; only then is there a visitor for the line to show.
    EXPECT_NE(test::exchange(static_cast<std::uint16_t>(first.port()), page).find("200 OK"),
              std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("connectedLine")); }));
    EXPECT_EQ(text(ui.find("connectedLine")), "已连接：127.0.0.1");
    // A visitor does not replace the status; the receiver goes on saying that it is ready.
    EXPECT_EQ(text(ui.find("receiverStatus")), platformQString("receiverReady"));

    // The menu lists only the address not in use, and choosing it starts over there.
    ASSERT_TRUE(ui.click(ui.item("addressMenuButton")));
    // Declared outside the wait, so the last lookup is still there for the lines that follow. The
    // count must be exactly one: two would mean the address in use is offered again.
    QList<QObject*> items;
    ASSERT_TRUE(waitUntil([&] {
        items = ui.findAll("addressMenuItem");
        return items.size() == 1 && shown(qobject_cast<QQuickItem*>(items[0]));
    }));
    EXPECT_EQ(text(items[0]), "127.0.0.2 · lo2");
    // The open menu lies wholly inside the window.
    QObject* menu = ui.find("addressMenu");
    QQuickItem* menuItem = qobject_cast<QQuickItem*>(items[0]);
    // Mapped to the scene, because a menu is not laid out inside the button's parent and local
    // positions would not compare.
    const QRectF menuArea = menuItem->mapRectToScene(QRectF(0, 0, menuItem->width(), menuItem->height()));
    EXPECT_TRUE(QRectF(0, 0, ui.window()->width(), ui.window()->height()).contains(menuArea));
    QQuickItem* button = ui.item("addressMenuButton");
    // Taken before the choice and compared exactly afterwards. An address of another length must
    // not push the button sideways.
    const QPointF buttonAt = button->mapToScene(QPointF(0, 0));
    ASSERT_TRUE(ui.click(qobject_cast<QQuickItem*>(items[0])));
    // The receiver restarts on the other address, which takes some turns of the loop.
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->url().host() == "127.0.0.2"; }));
    // A choice closes the menu, and the button stays where it was whatever the new address.
    EXPECT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));
    // Looked up again on each try and checked for null, so the wait does not rest on a pointer
    // from before the restart.
    EXPECT_TRUE(waitUntil([&] {
        return ui.item("addressMenuButton") &&
               ui.item("addressMenuButton")->mapToScene(QPointF(0, 0)) == buttonAt;
    }));
    // The path changes together with the host, so the address handed out before does not simply
    // move to the new one.
    EXPECT_NE(ui.receiver->url().path(), first.path());
    // The field follows the receiver through a binding, and both sides are read afresh on each
    // try.
    EXPECT_TRUE(waitUntil([&] { return text(ui.find("uploadAddress")) == ui.receiver->url().toString(); }));
    EXPECT_FALSE(shown(ui.item("connectedLine"))) << "a new address is a new session";
}

TEST_F(WindowTest, AFirewallHintShowsUnderTheAddressWithItsCopyButton) {
    // ufw as the test's files say, and no firewalld: the bus address leads nowhere.
    const QString conf = ui.scratch.filePath("ufw.conf"), defaults = ui.scratch.filePath("default-ufw");
    // Both files lie in the scratch folder of the test, so the firewall settings of the computer
    // running it play no part.
    for (const auto& [path, line] : {std::pair{conf, QByteArray("ENABLED=yes\n")},
                                     std::pair{defaults, QByteArray("DEFAULT_INPUT_POLICY=\"DROP\"\n")}}) {
        // The file is local to the loop body: its destructor writes out the buffer and closes it,
        // so the content is on disk before the receiver looks.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line);
    }
    // The rules file named last is not written by this test, so no rule letting the port in is on
    // record there. These settings have to be in place before the start, which is when the check
    // is made.
    ui.receiver->firewall().setUfwFiles({conf, defaults, ui.scratch.filePath("user.rules")});
    ui.receiver->firewall().setBusAddress("unix:path=" + ui.scratch.filePath("no-bus"));
    showReceivePanel();
    startReceiver();
    // Kept because the later lines still need the number after the receiver has stopped. With port
    // 40123 the hint reads "sudo ufw allow 40123/tcp".
    const int port = ui.receiver->url().port();
    const QString command = QString("sudo ufw allow %1/tcp").arg(port);
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("firewallHint")); }));
    EXPECT_EQ(text(ui.find("firewallCommand")), command);
    ASSERT_TRUE(ui.click(ui.item("copyFirewallButton")));
    // Compared without waiting: the click puts the command on the clipboard at once.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), command);
    QObject* note = copiedNote(ui.find("copyFirewallButton"));
    // enabled() comes first because it is false for null, which keeps the second half from
    // following a null pointer.
    ASSERT_TRUE(waitUntil([&] { return enabled(note) && note->property("opened").toBool(); }));
    EXPECT_EQ(text(note), "命令已复制。Quindle 不会自行更改防火墙。");
    EXPECT_FALSE(alertUp());

    // Once receiving stops, the hint gives way to the command that takes the rule back.
    ui.receiver->stop();
    // The hint is emptied in the receiver first, and the window follows it.
    EXPECT_TRUE(waitUntil([&] { return ui.receiver->firewall().hint().isEmpty(); }));
    EXPECT_FALSE(shown(ui.item("firewallHint")));
    // Built from the port saved above, so it names the very rule the user was told to add.
    const QString undo = QString("sudo ufw delete allow %1/tcp").arg(port);
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("firewallUndo")); }));
    EXPECT_EQ(text(ui.find("firewallUndoCommand")), undo);
    ASSERT_TRUE(ui.click(ui.item("copyFirewallUndoButton")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), undo);
    // A new start checks afresh; the old undo line goes.
    ui.receiver->start();
    // The wait for the running state comes first, so the next line looks at the line after the new
    // start and not during it.
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->isRunning(); }));
    EXPECT_TRUE(waitUntil([&] { return !shown(ui.item("firewallUndo")); }));
}

TEST_F(WindowTest, AnUploadInFlightIsARowUnderTheCodeUntilItEnds) {
    showReceivePanel();
    startReceiver();
    const QUrl url = ui.receiver->url();
    EXPECT_FALSE(shown(ui.item("uploadRows")));
    // A bare socket client that can stop in the middle of a body, which holds the upload open as
    // long as the test needs.
    test::LoopbackClient phone(static_cast<std::uint16_t>(url.port()));
    // The name is percent-encoded UTF-8, as in a URL, and the row must show it decoded. The
    // declared length of 4000 against the 1000 bytes sent first leaves the request unfinished.
    const std::string head =
        "POST " + url.path().toStdString() + "upload?name=%E8%A7%86%E9%A2%91.mov HTTP/1.1\r\n" +
        "Host: 127.0.0.1:" + std::to_string(url.port()) + "\r\nContent-Length: 4000\r\n\r\n";
    ASSERT_TRUE(phone.send(head + std::string(1000, 'v')));
    // 1000 of 4000 bytes read as "1 KB / 4 KB", so one KB counts 1000 bytes here. This wait also
    // covers the making of the row.
    ASSERT_TRUE(waitUntil([&] { return text(ui.find("uploadRowAmount")) == "1 KB / 4 KB"; }));
    EXPECT_TRUE(shown(ui.item("uploadRows")));
    EXPECT_EQ(ui.findAll("uploadRow").size(), 1);
    EXPECT_EQ(text(ui.find("uploadRowName")), "视频.mov");
    EXPECT_EQ(text(ui.find("uploadRowPeer")), "来自 127.0.0.1");
    // 1000 / 4000 = 0.25; the bar takes a share between 0 and 1.
    EXPECT_DOUBLE_EQ(ui.find("uploadRowProgress")->property("value").toDouble(), 0.25);
    EXPECT_EQ(accessibleName(ui.find("uploadRowProgress")), "视频.mov 的进度");
    EXPECT_EQ(accessibleName(ui.find("uploadRow")), "正在接收 视频.mov，来自 127.0.0.1");
    EXPECT_EQ(accessibleName(ui.find("uploadRows")), "正在接收的文件");
    // The speed depends on the computer, so only its unit is compared.
    EXPECT_TRUE(text(ui.find("uploadRowSpeed")).endsWith("/s"));

    // More of the body moves the numbers of the same row: it is not made anew.
    const QPointer<QQuickItem> row = ui.item("uploadRow");
    ASSERT_TRUE(phone.send(std::string(1000, 'v')));
    ASSERT_TRUE(waitUntil([&] { return text(ui.find("uploadRowAmount")) == "2 KB / 4 KB"; }));
    EXPECT_TRUE(row);
    // Both checks are needed: the first that the old row still lives, this one that the lookup
    // still leads to it.
    EXPECT_EQ(ui.item("uploadRow"), row.data());
    EXPECT_DOUBLE_EQ(ui.find("uploadRowProgress")->property("value").toDouble(), 0.5);

    // Stored: the row goes, and the status and recent files say so as before.
    ASSERT_TRUE(phone.send(std::string(2000, 'v')));
    // 1000 + 1000 + 2000 bytes make up the declared 4000, so the server can now answer. The
    // response also marks the moment the file is stored.
    EXPECT_NE(phone.readAll().find("201 Created"), std::string::npos);
    EXPECT_TRUE(waitUntil([&] { return !shown(ui.item("uploadRows")); }));
    EXPECT_TRUE(waitUntil([&] { return text(ui.find("receiverStatus")) == "已收到：视频.mov"; }));
    EXPECT_EQ(text(ui.find("receivedTab")), "已收到 · 1 项");
}

TEST_F(WindowTest, BadgeFollowsTheReceiverOnTheSendPanelToo) {
    // No tab is touched here, so the send panel stays in front while the badge comes and goes.
    ui.receiver->start();
    EXPECT_TRUE(waitUntil([&] { return shown(ui.item("runningBadge")); }));
    EXPECT_TRUE(shown(ui.item("sendPanel")));
    ui.receiver->stop();
    EXPECT_TRUE(waitUntil([&] { return !shown(ui.item("runningBadge")); }));
}

// A copy confirms itself under its button for a moment, clear of the QR code, with no alert to
// dismiss and nothing dimmed; each copy shows it again.
TEST_F(WindowTest, CopyPutsTheAddressOnTheClipboardAndConfirmsUnderTheButtonForAMoment) {
    showReceivePanel();
    startReceiver();
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("qrBlock")); }));
    const QString address = ui.receiver->url().toString();
    QQuickItem* button = ui.item("copyButton");
    // Looked up once before the first copy and used in both rounds, so it is one note that opens
    // again and not a new one each time.
    QObject* note = copiedNote(button);
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->property("opened").toBool());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Overwrites what the round before left behind, or the second comparison would pass even
        // if the second click copied nothing.
        QGuiApplication::clipboard()->setText("something else");
        ASSERT_TRUE(ui.click(button));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
        ASSERT_TRUE(waitUntil([&] { return note->property("opened").toBool(); }));
        EXPECT_EQ(text(note), "上传地址已复制。关闭接收后，这个地址会失效。");
        EXPECT_FALSE(alertUp());
        EXPECT_EQ(notice(), "");
        // A modal or dimming popup would come between the user and the window, which a mere
        // confirmation must not do.
        EXPECT_FALSE(note->property("modal").toBool() || note->property("dim").toBool());
        // Where it is drawn.
        auto* drawn = qvariant_cast<QQuickItem*>(note->property("background"));
        ASSERT_NE(drawn, nullptr);
        // A popup is not an item and has no box in the scene, so its background item is measured
        // instead.
        const QRectF noteArea = drawn->mapRectToScene(QRectF(0, 0, drawn->width(), drawn->height()));
        QQuickItem* code = ui.item("qrCode");
        EXPECT_FALSE(noteArea.intersects(code->mapRectToScene(QRectF(0, 0, code->width(), code->height()))));
        // The top of the note lies at or below the bottom edge of the button; together with the
        // check above, neither button nor code is covered.
        EXPECT_GE(noteArea.top(),
                  button->mapRectToScene(QRectF(0, 0, button->width(), button->height())).bottom());
        // The note takes no focus, so the keyboard can go on from the button just pressed.
        EXPECT_EQ(ui.window()->activeFocusItem(), button);
        // Allows more time, since the note stays up for a moment by itself. It must be gone before
        // the next round, where a note still open would pass for a new one.
        EXPECT_TRUE(waitUntil([&] { return !note->property("visible").toBool(); }, std::chrono::seconds(5)));
    }
}

TEST_F(WindowTest, ANewNoticeReplacesTheOneShowing) {
    mainView()->setProperty("notice", "第一条");
    ASSERT_TRUE(waitUntil([&] { return alertUp(); }));
    // Written while the first alert is still up, which is the case under test: no dismissal lies
    // between the two.
    mainView()->setProperty("notice", "第二条");
    // Read at once, since the words are bound to the notice and change along with it.
    EXPECT_EQ(text(ui.find("noticeMessage")), "第二条");
    EXPECT_TRUE(alertUp());
}

TEST_F(WindowTest, ReturnEnterAndEscapeDismissTheNotice) {
    // Return is the main key and Enter the one on the number pad; Qt reports them as different
    // keys, so both have to be handled.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        mainView()->setProperty("notice", "一条消息");
        // Waits until the alert has fully opened, so that the key reaches it and not the window
        // behind.
        ASSERT_TRUE(waitUntil([&] { return ui.find("noticeAlert")->property("opened").toBool(); }));
        QTest::keyClick(ui.window(), key);
        EXPECT_TRUE(waitUntil([&] { return !alertUp(); }));
        // The emptied notice is also what lets the next round work: setting the same text again
        // counts as a change only if it was cleared in between.
        EXPECT_EQ(notice(), "");
    }
}

// The pending list gives up height, never the window: whatever the count, the window keeps its
// size and at its smallest the send button and the hint below it stay inside.
TEST_F(WindowTest, AddingFilesNeverResizesTheWindowAndTheSendRowFitsAtTheSmallestSize) {
    const QSize opened = ui.window()->size();
    const int menuBar = opened.height() - 680;
    // The main view may shrink to 620, and the menu bar is added to that. With a bar of 30 this is
    // 760 by 650.
    const QSize smallest(760, 620 + menuBar);
    // Counts on through the rounds so that names are not used twice: one file gives f0, three give
    // f1 to f3, fifty give f4 to f53.
    int made = 0;
    for (const int count : {0, 1, 3, 50}) {
        SCOPED_TRACE(count);
        // Each round starts from an empty list, so the count is the number of rows and not a sum.
        ui.transfer->clear();
        QList<QUrl> files;
        for (int i = 0; i < count; ++i)
            files.append(ui.file(QString("f%1.txt").arg(made++)));
        // In the first round this adds an empty list, and the window must keep its size then too.
        ui.transfer->add(files);
        ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
        // Checked right after the files were added and before the test itself resizes, so a change
        // could only come from the list.
        EXPECT_EQ(ui.window()->size(), opened);
        EXPECT_EQ(ui.window()->minimumHeight(), smallest.height());

        ui.window()->resize(smallest);
        // The new size reaches the content after the resize event, so the test waits for the 620
        // before it measures.
        ASSERT_TRUE(waitUntil([&] { return ui.item("mainView")->height() == 620; }));
        ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
        // The same rectangle serves for button and panel, as both are mapped to the scene.
        const QRectF inside(0, 0, smallest.width(), smallest.height());
        QQuickItem* send = ui.item("sendButton");
        EXPECT_TRUE(inside.contains(send->mapRectToScene(QRectF(0, 0, send->width(), send->height()))));
        // Everything the panel draws, the hint below the send row included.
        QQuickItem* panel = ui.item("sendPanel");
        // childrenRect() is the box around everything the panel holds, so an element pushed out at
        // the bottom makes it too large to fit.
        EXPECT_TRUE(inside.contains(panel->mapRectToScene(panel->childrenRect())));
        if (count > 0) {
            // The list may shrink, but with files in it some part of it has to remain.
            EXPECT_GT(ui.item("pendingRows")->height(), 0);
        }
        // Back to the first size, as the next round compares the window with it.
        ui.window()->resize(opened);
        ASSERT_TRUE(waitUntil([&] { return ui.item("mainView")->height() == 680; }));
    }

    // At the size it opens with, at least three rows show whole; a taller window shows more.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
    QQuickItem* rows = ui.item("pendingRows");
    const qreal rowHeight = ui.item("pendingRow")->height();
    const qreal atOpening = rows->height();
    // Three rows have two gaps between them. With rows 40 high and a spacing of 4, that asks for 3
    // * 40 + 2 * 4 = 128. The fifty files of the last round are still listed, so a lack of rows
    // does not limit the height.
    EXPECT_GE(atOpening, 3 * rowHeight + 2 * rows->property("spacing").toReal());
    ui.window()->resize(opened.width(), opened.height() + 200);
    ASSERT_TRUE(waitUntil([&] { return ui.item("mainView")->height() == 880; }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
    // All of the 200 added to the window must go to the list. The tolerance of 1 leaves room for
    // rounding in the layout.
    EXPECT_NEAR(rows->height(), atOpening + 200, 1);
}

TEST_F(WindowTest, FooterAndFolderRowUseTheirOneStyle) {
    QObject* version = ui.find("versionLabel");
    const QFont font = version->property("font").value<QFont>();
    // The UI font's digits are already of one width; no typewriter face.
    EXPECT_EQ(font.family(), ui.find("sendMessage")->property("font").value<QFont>().family());
    EXPECT_EQ(font.pixelSize(), 12);
    QObject* symbol = ui.find("saveFolderSymbol");
    QObject* caption = ui.find("saveFolderLabel");
    // Both are followed in the next line, so a missing one has to stop the test here.
    ASSERT_TRUE(symbol && caption);
    EXPECT_EQ(symbol->property("color").value<QColor>(), caption->property("color").value<QColor>());
}

TEST_F(WindowTest, PendingFilesAreListedCountedAndSendable) {
    // The second name has a space and characters outside ASCII, which must survive the way into a
    // URL and back.
    ui.transfer->add({ui.file("a.jpg"), ui.file("报告 2024.pdf")});
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("pendingList")); }));
    EXPECT_EQ(text(ui.find("pendingHeader")), "待发送 · 2 项");
    // The rows are made by the view after the list has changed, so their number is waited for.
    EXPECT_TRUE(waitUntil([&] { return ui.findAll("pendingRow").size() == 2; }));
    EXPECT_TRUE(enabled(ui.find("sendButton")));
    EXPECT_TRUE(enabled(ui.find("clearButton")));

    ASSERT_TRUE(ui.click(ui.item("sendButton")));
    // One click must lead to one share holding the list, not to one share for each file.
    EXPECT_EQ(ui.share->performed.size(), 1);
}

TEST_F(WindowTest, AVeryLongNameIsShortenedOnOneLineAndItsRemoveButtonStaysInTheRow) {
    // 120 + 8 + 60 + 4 = 192 characters, all ASCII and so as many bytes. That is far wider than
    // the row and still short enough for a file name on common file systems.
    const QString name = QString(120, QLatin1Char('n')) + "-middle-" + QString(60, QLatin1Char('n')) + ".txt";
    ui.transfer->add({ui.file(name)});
    ASSERT_TRUE(waitUntil([&] { return ui.findAll("pendingRow").size() == 1; }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
    QQuickItem* row = ui.item("pendingRow");
    QQuickItem* label = ui.item("pendingName");
    QQuickItem* remove = ui.item("removeButton");
    // Being truncated and having one line belong together: a label that wrapped would also fit the
    // width, but would make the row higher.
    EXPECT_TRUE(label->property("truncated").toBool());
    EXPECT_EQ(label->property("lineCount").toInt(), 1);
    // Mapped into the row, so the test is that the label gave up width and did not push the button
    // out.
    const QRectF button = remove->mapRectToItem(row, QRectF(0, 0, remove->width(), remove->height()));
    EXPECT_TRUE(QRectF(0, 0, row->width(), row->height()).contains(button));
    EXPECT_TRUE(shown(remove));
}

TEST_F(WindowTest, WhileSharingEveryControlThatChangesTheListIsOffAndDropsAreRefused) {
    // Switched on before the rows exist, as a running screen reader would have it, so that the
    // controls keep their accessible state up to date.
    QAccessible::setActive(true);
    ui.transfer->add({ui.file("a.jpg"), ui.file("b.mov")});
    ASSERT_TRUE(waitUntil([&] { return ui.findAll("removeButton").size() == 2; }));
    // The opacity of the icon while it can be used, taken before the share starts as the value to
    // compare with.
    const qreal shownAlpha = qmlValue(ui.find("removeButton"), "icon.color.a").toReal();
    ui.transfer->send();
    // Everything below depends on the share being open, so the test stops if it did not start.
    ASSERT_TRUE(ui.transfer->sharing());
    ASSERT_TRUE(waitUntil([&] { return !enabled(ui.find("sendButton")); }));
    EXPECT_FALSE(enabled(ui.find("chooseButton")));
    EXPECT_FALSE(enabled(ui.find("clearButton")));
    for (const char* name :
         {"chooseButton", "clearButton", "pasteTextButton", "sendButton", "removeButton"}) {
        // The accessible state is asked for itself: a control could refuse clicks and still be
        // announced as usable.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(ui.find(name));
        ASSERT_NE(accessible, nullptr) << name;
        EXPECT_TRUE(accessible->state().disabled) << name;
        EXPECT_FALSE(accessible->state().focusable) << name;
    }
    // Drawn as disabled, not only refusing clicks.
    for (QObject* remove : ui.findAll("removeButton")) {
        EXPECT_FALSE(enabled(remove));
        // The icon has to lose more than 0.2 in opacity, enough to be seen. With 0.8 before, it
        // must now lie below 0.6.
        EXPECT_LT(qmlValue(remove, "icon.color.a").toReal(), shownAlpha - 0.2);
    }

    QMimeData data;
    data.setUrls({ui.file("c.txt")});
    // The drop must be refused by the window, so the program dragged from learns that nothing was
    // taken; the list is then looked at as well.
    EXPECT_FALSE(drop(data));
    EXPECT_EQ(ui.transfer->files().size(), 2);
    EXPECT_EQ(text(ui.find("pendingHeader")), "待发送 · 2 项");
}

TEST_F(WindowTest, DropZoneHighlightsWhileTargetedAndTakesDroppedFiles) {
    QQuickItem* zone = ui.item("dropZone");
    QObject* fill = ui.find("dropZoneFill");
    QObject* border = ui.find("dropZoneBorder");
    // Functions and not values, because the colours are read again while hovered and after the
    // drag has left.
    auto fillAlpha = [&] { return fill->property("color").value<QColor>().alphaF(); };
    auto borderAlpha = [&] { return border->property("strokeColor").value<QColor>().alphaF(); };
    // Taken before the first drag, when the zone is surely at rest.
    const double restingFill = fillAlpha();
    const double restingBorder = borderAlpha();

    QMimeData data;
    data.setUrls({ui.file("one.png"), ui.file("two.png")});
    // Starts as false, so a true afterwards can only have been read from the zone during the drag.
    bool targeted = false;
    EXPECT_TRUE(drop(data, &targeted));
    EXPECT_TRUE(targeted);
    // The drop ends the hover too, without any leave event.
    EXPECT_FALSE(zone->property("targeted").toBool());
    EXPECT_EQ(ui.transfer->files().size(), 2);
    EXPECT_EQ(ui.transfer->message(), "已选择 2 个项目，准备发送。");

    // Hovering strengthens fill and border.
    QDragEnterEvent enter(zone->mapToScene(QPointF(20, 20)).toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // This time no drop follows, so the zone stays lit while the colours are compared.
    QCoreApplication::sendEvent(ui.window(), &enter);
    EXPECT_GT(fillAlpha(), restingFill);
    EXPECT_GT(borderAlpha(), restingBorder);
    QDragLeaveEvent leave;
    // A drag that goes away without dropping has to put back exactly the colours from before.
    QCoreApplication::sendEvent(ui.window(), &leave);
    EXPECT_FALSE(zone->property("targeted").toBool());
    EXPECT_DOUBLE_EQ(fillAlpha(), restingFill);
    EXPECT_DOUBLE_EQ(borderAlpha(), restingBorder);
}

TEST_F(WindowTest, ADragWithoutUrlsOrTextNeitherLightsTheZoneNorTouchesTheList) {
    ui.transfer->add({ui.file("kept.txt")});
    // A message that an empty add would replace.
    ui.transfer->add({QUrl("https://example.com/not-a-file")});
    // Kept for the comparison at the end. An add without files would write a message of its own,
    // so an unchanged one shows that none took place.
    const QString message = ui.transfer->message();
    QMimeData picture;
    picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
    // Starts as true, the opposite of what is expected, so that only a real reading of the zone
    // can make it false.
    bool targeted = true;
    EXPECT_FALSE(drop(picture, &targeted));
    EXPECT_FALSE(targeted);
    EXPECT_EQ(ui.transfer->files().size(), 1);
    EXPECT_EQ(ui.transfer->message(), message);
}

// Text arrives by Ctrl+V, by the paste button or by a drop, and its row shows the first line
// as plain text beside the text symbol; a clipboard holding files pastes the files.
TEST_F(WindowTest, PastedOrDroppedTextIsARowShownAsPlainText) {
    // Each way pairs a label for the failure message with the action. The answer says whether the
    // window took the text, where the way can tell.
    struct Way {
        const char* label;
        std::function<bool(const QString&)> add;
    };
    const Way ways[] = {
        {"Ctrl+V",
         [&](const QString& words) {
             // Setting the clipboard is part of each way that pastes, because the clipboard still
             // holds what an earlier round or test put there.
             QGuiApplication::clipboard()->setText(words);
             QTest::keyClick(ui.window(), Qt::Key_V, Qt::ControlModifier);
             // A key press gives no answer. Whether it worked shows in the row that is waited for
             // after the call.
             return true;
         }},
        {"the paste button",
         [&](const QString& words) {
             QGuiApplication::clipboard()->setText(words);
             return ui.click(ui.item("pasteTextButton"));
         }},
        {"a drop",
         [&](const QString& words) {
             QMimeData data;
             data.setText(words);
             return drop(data);
         }},
    };
    // Begins with a line break, so the first line is empty and the row has to show the next one.
    // The markup must come out as characters: "<b>粗体</b> 第一行 <img src=x>", without the "第二行" that
    // follows.
    const QString words = "\n<b>粗体</b> 第一行 <img src=x>\n第二行";
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        ui.transfer->clear();
        // Waits until the old row is gone, since it would otherwise satisfy the count of one
        // below.
        ASSERT_TRUE(waitUntil([&] { return ui.findAll("pendingRow").isEmpty(); }));
        ASSERT_TRUE(way.add(words));
        // Focus and clipboard are printed on failure, as a key that went elsewhere or a clipboard
        // changed by something else are the likely causes.
        ASSERT_TRUE(waitUntil([&] { return ui.findAll("pendingRow").size() == 1; }))
            << ui.transfer->message().toStdString() << " focus on "
            << (ui.window()->activeFocusItem() ? ui.window()->activeFocusItem()->objectName().toStdString()
                                               : "")
            << " clipboard " << QGuiApplication::clipboard()->text().toStdString();
        // The entry is stored as a text and not as a file, which decides about the symbol in front
        // of the row.
        EXPECT_TRUE(ui.transfer->isText(ui.transfer->files().first()));
        QObject* name = ui.find("pendingName");
        EXPECT_EQ(text(name), "<b>粗体</b> 第一行 <img src=x>");
        // Evaluated in QML, where the enum name is known, so no number has to be written here.
        EXPECT_EQ(qmlValue(name, "textFormat === Text.PlainText").toBool(), true);
        EXPECT_TRUE(shown(ui.item("pendingTextSymbol")));
        EXPECT_EQ(accessibleName(ui.find("removeButton")), "移除 <b>粗体</b> 第一行 <img src=x>");
    }

    ui.transfer->clear();
    ASSERT_TRUE(waitUntil([&] { return ui.findAll("pendingRow").isEmpty(); }));
    // Allocated with new and never deleted here: the clipboard takes ownership in setMimeData().
    auto files = new QMimeData;
    files->setUrls({ui.file("a.jpg")});
    // The payload offers the path as text besides the URL, as file managers do. The file must win,
    // or the path would be pasted as a text.
    files->setText(ui.file("a.jpg").toLocalFile());
    QGuiApplication::clipboard()->setMimeData(files);
    QTest::keyClick(ui.window(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui.transfer->files(), QList<QUrl>{ui.file("a.jpg")});
    ASSERT_TRUE(waitUntil([&] { return ui.findAll("pendingRow").size() == 1; }));
    EXPECT_FALSE(shown(ui.item("pendingTextSymbol")));
    EXPECT_EQ(text(ui.find("pendingName")), "a.jpg");
}

TEST_F(WindowTest, RemoveTakesOutOneFileAndClearEmptiesTheList) {
    // Tall enough for the list's full 130, so the middle row is in view to be clicked.
    ui.window()->resize(830, 1000);
    ui.transfer->add({ui.file("keep.txt"), ui.file("drop me.txt"), ui.file("also keep.txt")});
    // Kept to see that the removal changes the message and does not leave the one about three
    // files.
    const QString message = ui.transfer->message();
    ASSERT_TRUE(waitUntil([&] { return ui.findAll("pendingRow").size() == 3; }));

    // The accessible name is how a screen reader, and this test, tells the rows apart.
    QQuickItem* removeButton = nullptr;
    // Matches by accessible name, since the buttons all have the same object name.
    for (QObject* button : ui.findAll("removeButton"))
        if (accessibleName(button) == "移除 drop me.txt") removeButton = qobject_cast<QQuickItem*>(button);
    ASSERT_NE(removeButton, nullptr);
    ASSERT_TRUE(ui.click(removeButton));
    // Asserted before the loop, so the names are looked through only when exactly one file has
    // gone.
    ASSERT_EQ(ui.transfer->files().size(), 2);
    for (const QUrl& file : ui.transfer->files())
        EXPECT_NE(file.fileName(), "drop me.txt");
    EXPECT_NE(ui.transfer->message(), message);
    EXPECT_TRUE(waitUntil([&] { return text(ui.find("sendMessage")) == "已选择 2 个项目，准备发送。"; }));
    EXPECT_TRUE(waitUntil([&] { return text(ui.find("pendingHeader")) == "待发送 · 2 项"; }));

    ASSERT_TRUE(ui.click(ui.item("clearButton")));
    // The list itself empties within the click; the window follows and is waited for in the next
    // line.
    EXPECT_TRUE(ui.transfer->files().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !shown(ui.item("pendingList")); }));
    EXPECT_EQ(text(ui.find("sendMessage")), "已清空待发送列表。");
    EXPECT_FALSE(enabled(ui.find("sendButton")));
}

// What a screen reader finds: the list and its rows by role and file name, the read-only address
// by its name, and the status lines as status bars named by what they say now.
TEST_F(WindowTest, ListsRowsFieldsAndStatusLinesHaveRolesAndNames) {
    // An object without an interface gives NoRole, which differs from every role expected below,
    // so it fails without a crash.
    const auto role = [](QObject* object) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
        return accessible ? accessible->role() : QAccessible::NoRole;
    };
    ui.transfer->add({ui.file("a.txt"), ui.file("报告.pdf")});
    ASSERT_TRUE(waitUntil([&] { return ui.findAll("pendingRow").size() == 2; }));
    EXPECT_EQ(role(ui.find("pendingRows")), QAccessible::List);
    EXPECT_EQ(accessibleName(ui.find("pendingRows")), "待发送 · 2 项");
    QStringList rows, buttons;
    for (QObject* row : ui.findAll("pendingRow")) {
        EXPECT_EQ(role(row), QAccessible::ListItem);
        rows << accessibleName(row);
    }
    for (QObject* button : ui.findAll("removeButton"))
        buttons << accessibleName(button);
    // Both lists are sorted because the test does not rely on the order in which the objects are
    // found.
    rows.sort();
    buttons.sort();
    EXPECT_EQ(rows, QStringList({"a.txt", "报告.pdf"}));
    EXPECT_EQ(buttons, QStringList({"移除 a.txt", "移除 报告.pdf"}));
    EXPECT_EQ(accessibleName(ui.find("sendMessage")), "已选择 2 个项目，准备发送。");
    // Removing a file changes the message, and the accessible name must follow at once; a name
    // fixed when the line was made would still speak of two items.
    ui.transfer->removeFile(ui.transfer->files().first());
    EXPECT_EQ(accessibleName(ui.find("sendMessage")), "已选择 1 个项目，准备发送。");

    showReceivePanel();
    startReceiver();
    QAccessibleInterface* address = QAccessible::queryAccessibleInterface(ui.find("uploadAddress"));
    ASSERT_NE(address, nullptr);
    // The address is a field that can be selected and copied, so it reports the role of editable
    // text, and the read-only state adds that it cannot be changed.
    EXPECT_EQ(address->role(), QAccessible::EditableText);
    EXPECT_EQ(address->text(QAccessible::Name), "上传地址");
    EXPECT_TRUE(address->state().readOnly);
    // Compared with the receiver's own status, so the test holds whatever the receiver says at
    // this moment.
    EXPECT_EQ(accessibleName(ui.find("receiverStatus")), ui.receiver->status());
}

// After a row goes by the keyboard, focus stays in the list: on the row that took its place,
// else the one before, else on the button that adds files again.
TEST_F(WindowTest, FocusStaysInTheListAfterARowIsRemovedByKeyboard) {
    ui.window()->resize(830, 1000);
    ui.transfer->add({ui.file("1.txt"), ui.file("2.txt"), ui.file("3.txt")});
    ASSERT_TRUE(waitUntil([&] { return ui.findAll("removeButton").size() == 3; }));
    // Looks the button up afresh by the file in its name, as buttons come and go with their rows.
    // Gives null when there is none.
    const auto removeButtonOf = [&](const QString& name) -> QQuickItem* {
        for (QObject* button : ui.findAll("removeButton"))
            if (accessibleName(button) == "移除 " + name) return qobject_cast<QQuickItem*>(button);
        return nullptr;
    };
    // Answers with a name only if the focus is drawn as well. Focus that moved on without its mark
    // would leave a keyboard user lost.
    const auto focusedName = [&] {
        QQuickItem* focused = ui.window()->activeFocusItem();
        return focused && focused->property("visualFocus").toBool() ? accessibleName(focused) : QString();
    };
    QQuickItem* first = removeButtonOf("2.txt");
    ASSERT_NE(first, nullptr);
    // The Tab reason makes the control draw its focus mark, as if it had been reached by the
    // keyboard.
    first->forceActiveFocus(Qt::TabFocusReason);
    // The list is 1, 2, 3 with the focus on 2. Space removes 2 and 3 moves up into its place; the
    // next removes 3, after which only 1 before it is left; the last removes 1 and the focus goes
    // to the button that adds files.
    QTest::keyClick(ui.window(), Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return focusedName() == "移除 3.txt"; })) << focusedName().toStdString();
    QTest::keyClick(ui.window(), Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return focusedName() == "移除 1.txt"; })) << focusedName().toStdString();
    QTest::keyClick(ui.window(), Qt::Key_Space);
    EXPECT_TRUE(ui.transfer->files().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return ui.window()->activeFocusItem() == ui.item("chooseButton"); }));
    // Removing the last row leads back to the first message, unlike the clear button, which has a
    // message of its own.
    EXPECT_EQ(text(ui.find("sendMessage")), platformQString("transferInitial"));
}

// Every stop of the Tab order draws a mark of its own, and one out of view is scrolled to
// before a key can act on it.
TEST_F(WindowTest, EveryTabStopShowsItsFocusAndIsScrolledIntoView) {
    QList<QUrl> files;
    for (int i = 0; i < 12; ++i)
        files.append(ui.file(QString("file %1.txt").arg(i)));
    ui.transfer->add(files);
    // Running, so that the receive panel has its further controls in the Tab order of the second
    // round.
    ui.receiver->start();
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->isRunning(); }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));

    const auto image = [&](QQuickItem* item) {
        // Takes 4 units around the item, since a focus ring may be drawn outside the box of its
        // control.
        const QRectF area = item->mapRectToScene(QRectF(-4, -4, item->width() + 8, item->height() + 8));
        // Turns window units into the device pixels of the grabbed picture, as the copy is made in
        // those.
        const qreal scale = ui.window()->devicePixelRatio();
        return ui.window()->grabWindow().copy(QRectF(area.topLeft() * scale, area.size() * scale).toRect());
    };
    const auto inView = [](QQuickItem* item) {
        // Goes up through all ancestors, because a list may lie inside another scrolling panel and
        // has to be in view in both.
        for (QQuickItem* area = item->parentItem(); area; area = area->parentItem()) {
            // Asks by class name, which needs no private Qt header and also matches lists, as
            // these derive from the flickable.
            if (!area->inherits("QQuickFlickable")) continue;
            const QRectF box = item->mapRectToItem(area, QRectF(0, 0, item->width(), item->height()));
            if (!QRectF(0, 0, area->width(), area->height()).contains(box)) return false;
        }
        return true;
    };
    for (const int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        mainView()->setProperty("tab", tab);
        // Each round starts at the same tab button, so the order of the stops does not depend on
        // the round before.
        ui.item("sendTab")->forceActiveFocus(Qt::TabFocusReason);
        // Ends the walk: when a stop comes up again, the Tab order has gone round once.
        QSet<QQuickItem*> seen;
        QStringList stops;
        QQuickItem* previous = nullptr;
        QImage previousFocused;
        // The limit of 60 keeps a focus order that never comes back to a known stop from running
        // forever.
        for (int step = 0; step < 60; ++step) {
            ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
            // The row just past the view is made in idle time, as a user's next key always finds
            // it; on a loaded machine a test's next key could come first and skip it.
            ASSERT_TRUE(
                waitUntil([&] { return ui.window()->incubationController()->incubatingObjectCount() == 0; }));
            QQuickItem* focused = ui.window()->activeFocusItem();
            // A Tab press must not leave the window without a focused item, where the keyboard
            // would have no way on.
            ASSERT_NE(focused, nullptr);
            // The stop before is pictured again now that it has lost the focus. The same picture
            // as with focus means there was no mark. This stands before the break below, so the
            // last stop of the round is compared too.
            if (previous) {
                EXPECT_NE(image(previous), previousFocused)
                    << "no focus mark on " << previous->objectName().toStdString();
            }
            if (seen.contains(focused)) break;
            seen.insert(focused);
            stops << focused->objectName();
            // Controls have to say that they draw their focus. Items that are no controls lack
            // this property and are judged by the comparison of pictures alone.
            EXPECT_TRUE(focused->property("visualFocus").toBool() || !focused->inherits("QQuickControl"))
                << focused->objectName().toStdString();
            // Checked before the next key is sent, so a list that scrolls one step late is
            // noticed.
            EXPECT_TRUE(inView(focused)) << focused->objectName().toStdString();
            previous = focused;
            // Taken while the focus is still here; the key in the next line moves it on.
            previousFocused = image(focused);
            QTest::keyClick(ui.window(), Qt::Key_Tab);
        }
        // On the send panel each of the 12 files must be a stop, also those outside the view at
        // first. The receive panel asks for none.
        EXPECT_GE(stops.count("removeButton"), tab == 0 ? 12 : 0) << stops.join(' ').toStdString();
        // One control near the end of each panel, to show that the walk did not turn back early.
        EXPECT_TRUE(stops.contains(tab == 0 ? "sendButton" : "openFolderButton"))
            << stops.join(' ').toStdString();
    }
}

// Clear by the keyboard leaves the keyboard on the button that adds files; Return and Enter press
// the focused button as Space does; Alt+F and F10 open the 文件 menu with its first command lit.
TEST_F(WindowTest, KeysClearPressAndOpenTheMenuWithoutLosingTheKeyboard) {
    ui.transfer->add({ui.file("a.txt"), ui.file("b.txt")});
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("clearButton")); }));
    // Given the focus directly with the Tab reason, so the press below counts as made by the
    // keyboard.
    ui.item("clearButton")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.window(), Qt::Key_Space);
    EXPECT_TRUE(ui.transfer->files().isEmpty());
    // The clear button goes away with the list, so the focus would otherwise rest on something
    // that cannot be used.
    EXPECT_TRUE(waitUntil([&] { return ui.window()->activeFocusItem() == ui.item("chooseButton"); }));
    EXPECT_TRUE(ui.item("chooseButton")->property("visualFocus").toBool());

    struct Press {
        Qt::Key key;
        const char* button;
        // Tells when the press has had its effect, which differs from button to button.
        std::function<bool()> done;
    };
    // Panels may already have been shown, so the press below is measured against this number and
    // not against zero.
    const int shownBefore = ui.panelsShown;
    // The order matters: the first press turns to the receive panel and the second back to the
    // send panel, where the button of the third is found.
    const std::vector<Press> presses{
        {Qt::Key_Return, "receiveTab", [&] { return mainView()->property("tab").toInt() == 1; }},
        {Qt::Key_Enter, "sendTab", [&] { return mainView()->property("tab").toInt() == 0; }},
        {Qt::Key_Return, "chooseButton", [&] { return ui.panelsShown == shownBefore + 1; }},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.button);
        ui.item(press.button)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(ui.window(), press.key);
        EXPECT_TRUE(waitUntil(press.done));
    }

    QObject* window = ui.window();
    // Asks the menu bar through QML, where the menus are reached by index; 0 is the first one.
    const auto menuOpen = [&] { return qmlValue(window, "menuBar.menuAt(0).opened").toBool(); };
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F, Qt::AltModifier}, std::pair{Qt::Key_F10, Qt::NoModifier}}) {
        SCOPED_TRACE(key);
        const int shown = ui.panelsShown;
        // The second round must start with a closed menu, or its key would prove nothing.
        EXPECT_FALSE(menuOpen());
        QTest::keyClick(ui.window(), key, modifiers);
        // Return is sent only once the menu has fully opened, so the key goes to the menu and not
        // to a button behind it.
        ASSERT_TRUE(waitUntil(menuOpen));
        EXPECT_EQ(qmlValue(window, "menuBar.menuAt(0).currentIndex").toInt(), 0);
        // Return takes the lit command, "添加文件…".
        QTest::keyClick(ui.window(), Qt::Key_Return);
        // Both have to hold: the command ran exactly once, and the menu went away with it.
        EXPECT_TRUE(waitUntil([&] { return ui.panelsShown == shown + 1 && !menuOpen(); }));
    }
}

// What a screen reader finds besides names: the panels' titles as headings, scroll bars named
// by what they scroll, and no label with nothing to say.
TEST_F(WindowTest, TitlesAreHeadingsScrollBarsAreNamedAndNoLabelIsEmpty) {
    QAccessible::setActive(true);
    QList<QUrl> files;
    for (int i = 0; i < 12; ++i)
        files.append(ui.file(QString("file %1.txt").arg(i)));
    ui.transfer->add(files);
    showReceivePanel();
    // Back from the 1300 that the helper sets to a height in which the panel has more content than
    // room.
    ui.window()->resize(830, 700);
    startReceiver();
    ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));

    // Every node of the window's tree, from the window down.
    QList<QAccessibleInterface*> nodes;
    // A std::function because a lambda cannot call itself by name. The limit of 5000 ends the walk
    // even if the tree should lead back into itself.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node || nodes.size() > 5000) return;
        nodes.append(node);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    // The list has to be rebuilt after the panel changes, as interfaces of items that have gone
    // must not be used any more.
    const auto collect = [&] {
        nodes.clear();
        walk(QAccessible::queryAccessibleInterface(ui.window()));
    };
    // Sorted, so the expected lists do not depend on the order of the tree. With shownOnly false,
    // names in the hidden panel count too.
    const auto named = [&](QAccessible::Role role, bool shownOnly) {
        QStringList names;
        for (QAccessibleInterface* node : nodes)
            if (node->role() == role && !node->text(QAccessible::Name).isEmpty() &&
                !(shownOnly && node->state().invisible))
                names << node->text(QAccessible::Name);
        names.sort();
        return names;
    };
    // A scroll bar without a name is one nobody can meet: the panel's sideways bar, always off.
    const auto unnamedShownBars = [&] {
        // Counts only bars that are shown; the hidden ones are left to the exception described
        // above.
        int unnamed = 0;
        for (QAccessibleInterface* node : nodes)
            if (node->role() == QAccessible::ScrollBar && node->text(QAccessible::Name).isEmpty() &&
                !node->state().invisible)
                ++unnamed;
        return unnamed;
    };
    // A label that is there but says nothing would make a screen reader stop at an empty place.
    const auto emptyLabels = [&] {
        int empty = 0;
        for (QAccessibleInterface* node : nodes)
            if (node->role() == QAccessible::StaticText && node->text(QAccessible::Name).isEmpty()) ++empty;
        return empty;
    };

    collect();
    // A tree that ended at the window would have no empty labels either, so the checks below need
    // a real number of nodes.
    EXPECT_GT(nodes.size(), 20);
    QStringList headings = named(QAccessible::Heading, true);
    EXPECT_EQ(headings, QStringList({"手机传到电脑", "用 KDE Connect 接收", "用手机相机扫码"}));
    // Includes the bar of the pending list although the send panel is not in front, as hidden bars
    // are asked for here as well.
    EXPECT_EQ(named(QAccessible::ScrollBar, false),
              QStringList({"待发送 · 12 项", "接收", "本次收到的文件", "正在接收的文件"}));
    EXPECT_EQ(unnamedShownBars(), 0);
    // Not connected yet: the line under the address is hidden and says nothing.
    EXPECT_FALSE(shown(ui.item("connectedLine")));
    EXPECT_EQ(emptyLabels(), 0);

    // Changes the panel through the property, and the tree is then collected a second time for the
    // other half of the window.
    mainView()->setProperty("tab", 0);
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("pendingList")); }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
    collect();
    headings = named(QAccessible::Heading, true);
    EXPECT_TRUE(headings.contains("待发送 · 12 项")) << headings.join('|').toStdString();
    EXPECT_EQ(unnamedShownBars(), 0);
    EXPECT_EQ(emptyLabels(), 0);
}

// WCAG's relative luminance of a colour, and the contrast of two.
double luminance(const QColor& color) {
    // Undoes the sRGB curve for a channel from 0 to 1: a straight line near black and a power
    // above it. Black gives 0 and white gives 1.
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. White and black give 1.05 / 0.05 = 21, the largest value; equal colours give
    // 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text the window shows, in the send and the receive panel with the receiver running and a
// phone connected, reads at 4.5 : 1 against what is drawn behind it: its colour (with its
// opacity) from the theme, over the colour most of its box shows on screen.
TEST_F(WindowTest, EveryShownTextReadsAtFourAndAHalfToOne) {
    ui.transfer->add({ui.file("a.txt"), ui.file("报告.pdf")});
    // Adds a row for a text besides those for files, so its label is measured too.
    ui.transfer->addPasted({}, "一段文字");
    ui.receiver->start();
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->isRunning(); }));
    const QUrl address = ui.receiver->url();
    // A phone asking for the page makes the line with the connected address appear, which is one
    // more text to measure.
    const std::string page = "GET " + address.path().toStdString() +
                             " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(address.port()) + "\r\n\r\n";
    ASSERT_NE(test::exchange(static_cast<std::uint16_t>(address.port()), page).find("200 OK"),
              std::string::npos);

    // The opacity of an item applies to everything inside it, so the values are multiplied up to
    // the root: 0.5 in a parent of 0.8 is drawn at 0.4.
    const auto opacity = [](QQuickItem* item) {
        qreal value = 1;
        for (; item; item = item->parentItem())
            value *= item->opacity();
        return value;
    };
    // True also for text that is only partly cut off. Such a box would be measured against pixels
    // that belong to something else.
    const auto clippedAway = [](QQuickItem* item, const QRectF& box) {
        for (QQuickItem* area = item->parentItem(); area; area = area->parentItem())
            if (area->clip() &&
                !area->mapRectToScene(QRectF(0, 0, area->width(), area->height())).contains(box))
                return true;
        return false;
    };
    for (const int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        if (tab == 1) {
            // The first round stays on the send panel the window opens with; only the second has
            // to turn and to wait for the connected line.
            showReceivePanel();
            ASSERT_TRUE(waitUntil([&] { return shown(ui.item("connectedLine")); }));
        }
        ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
        // Without an alpha channel each pixel is the colour as it is seen, with nothing left to
        // blend.
        const QImage picture = ui.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        const qreal scale = ui.window()->devicePixelRatio();
        int measured = 0;
        QStringList greens;
        QList<QQuickItem*> texts;
        // Collects the whole item tree, since texts lie at any depth inside the controls.
        std::function<void(QQuickItem*)> gather = [&](QQuickItem* item) {
            texts.append(item);
            for (QQuickItem* child : item->childItems())
                gather(child);
        };
        gather(ui.window()->contentItem());
        for (QQuickItem* item : texts) {
            // The three classes that draw text in Qt Quick, asked for by name, which needs no
            // private header.
            if (!(item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
                  item->inherits("QQuickTextEdit")))
                continue;
            const QString shownText = item->property("text").toString().trimmed();
            // A disabled control's text is exempt, as in WCAG.
            if (shownText.isEmpty() || !item->isVisible() || !item->isEnabled() || opacity(item) == 0)
                continue;
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // Only texts that lie in the window as a whole are measured, since the picture ends at
            // its edge.
            if (box.isEmpty() || !QRectF(0, 0, ui.window()->width(), ui.window()->height()).contains(box) ||
                clippedAway(item, box))
                continue;
            // The worst of what lies just around the box: a button's gradient has many colours.
            const QRect pixels =
                QRectF(box.topLeft() * scale, box.size() * scale).toRect().adjusted(-2, -2, 2, 2);
            const QColor color = item->property("color").value<QColor>();
            // The text is drawn with the alpha of its colour times the opacity of everything
            // around it.
            const qreal alpha = color.alphaF() * opacity(item);
            // Above the largest contrast there is, 21, so the first pixel measured always replaces
            // it.
            double ratio = 100;
            QColor worstDrawn, worstBehind;
            const auto measure = [&](int x, int y) {
                // The frame lies 2 pixels outside the box, so it can pass the edge of the picture
                // when the text touches the edge of the window.
                if (!picture.rect().contains(x, y)) return;
                const QColor behind = QColor::fromRgb(picture.pixel(x, y));
                // Mixes the text colour with the pixel behind it as the screen does. Black at 0.6
                // over white gives 0 * 0.6 + 1 * 0.4, a grey of 0.4 in each channel.
                const QColor drawn = QColor::fromRgbF(color.redF() * alpha + behind.redF() * (1 - alpha),
                                                      color.greenF() * alpha + behind.greenF() * (1 - alpha),
                                                      color.blueF() * alpha + behind.blueF() * (1 - alpha));
                // Keeps the lowest contrast found along with its two colours, so a failure can
                // name the pair.
                if (const double here = contrast(drawn, behind); here < ratio) {
                    ratio = here;
                    worstDrawn = drawn;
                    worstBehind = behind;
                }
            };
            // Only the edge around the box is measured: first the top and bottom rows, then the
            // left and right columns. Pixels inside could belong to the letters themselves. The
            // corners are met twice, which does not change a minimum.
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                measure(x, pixels.top());
                measure(x, pixels.bottom());
            }
            for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                measure(pixels.left(), y);
                measure(pixels.right(), y);
            }
            ++measured;
            // name() leaves the alpha out, so green text with some opacity still counts as green.
            if (color.name() == qmlValue(mainView(), "Theme.green").value<QColor>().name())
                greens << shownText;
            EXPECT_GE(ratio, 4.5) << shownText.toStdString() << ": " << worstDrawn.name().toStdString()
                                  << " on " << worstBehind.name().toStdString();
            // Off unless the variable is set; it then prints each ratio, which helps when choosing
            // a new colour for the theme.
            if (qEnvironmentVariableIsSet("QUINDLE_PRINT_CONTRAST"))
                std::printf("%.2f  %s on %s  %s\n", ratio, qPrintable(worstDrawn.name()),
                            qPrintable(worstBehind.name()), qPrintable(shownText.left(30)));
        }
        // Enough texts measured to mean something, the green ones among them.
        EXPECT_GE(measured, 10);
        // Fails only if the receive panel showed no green text at all, as the green of the theme
        // would then have gone unmeasured.
        EXPECT_FALSE(greens.isEmpty() && tab == 1);
    }
}

// The real file dialog belongs to the window it was asked from, and when it closes that window
// has the keyboard again, on the control that asked.
TEST_F(WindowTest, TheKeyboardComesBackToTheControlThatOpenedTheFileDialog) {
    QQuickItem* choose = ui.item("chooseButton");
    choose->forceActiveFocus(Qt::TabFocusReason);
    // The window must be the active one before the dialog opens, since it is the one the dialog
    // attaches to and gives the keyboard back to.
    ASSERT_TRUE(ui.window()->isActive());
    // The answer is ignored, as only the focus matters here. The test keeps no hold on the dialog
    // and therefore has to look for it.
    makeFileDialogOpenPanel()->begin(OpenPanelOptions{}, [](OpenPanelResponse, const QList<QUrl>&) {});
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The dialog is a widget and not part of the QML scene, so it is found among the
        // application's top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
        return dialog != nullptr;
    }));
    ASSERT_TRUE(dialog->windowHandle());
    // The transient parent tells the window manager to which window the dialog belongs and above
    // which it has to stay.
    EXPECT_EQ(dialog->windowHandle()->transientParent(), ui.window());
    dialog->windowHandle()->requestActivate();
    // The keyboard must really have moved to the dialog first, or its return would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }));
    QMetaObject::invokeMethod(dialog, "reject");
    // All three conditions are tested in one wait, as window focus, item focus and the drawn mark
    // come back one after the other.
    EXPECT_TRUE(waitUntil([&] {
        return QGuiApplication::focusWindow() == ui.window() && ui.window()->activeFocusItem() == choose &&
               choose->property("visualFocus").toBool();
    }));
}

TEST_F(WindowTest, CtrlOOpensTheOpenPanelFromEitherPanel) {
    ui.transfer->add({ui.file("kept.txt")});
    QTest::keyClick(ui.window(), Qt::Key_O, Qt::ControlModifier);
    // Read without waiting, as the shortcut asks for the panel while the key is being handled.
    EXPECT_EQ(ui.panelsShown, 1);
    EXPECT_TRUE(ui.lastPanel.canChooseFiles && ui.lastPanel.canChooseDirectories);
    // A folder alone has a command of its own, for the desktop's dialogs that take files or a folder.
    QTest::keyClick(ui.window(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ui.panelsShown, 2);
    // Files are switched off here, which is what sets this command apart from the one before.
    EXPECT_TRUE(!ui.lastPanel.canChooseFiles && ui.lastPanel.canChooseDirectories);
    EXPECT_EQ(ui.lastPanel.prompt, "添加");
    showReceivePanel();
    startReceiver();
    // Kept for the end: a receiver that had been restarted on the way would show another address.
    const QUrl address = ui.receiver->url();
    QTest::keyClick(ui.window(), Qt::Key_O, Qt::ControlModifier);
    // The third panel is opened with the receive panel in front, so the shortcut does not depend
    // on the send panel.
    EXPECT_EQ(ui.panelsShown, 3);

    // Switching panels back and forth keeps the pending list and the running receiver.
    ASSERT_TRUE(ui.click(ui.item("sendTab")));
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("pendingList")); }));
    EXPECT_EQ(ui.transfer->files(), QList<QUrl>{ui.file("kept.txt")});
    showReceivePanel();
    EXPECT_TRUE(ui.receiver->isRunning());
    EXPECT_EQ(ui.receiver->url(), address);
}

TEST_F(WindowTest, FolderButtonSaysSoWhenNoProgramOpensFolders) {
    // Answers the question of which program opens folders with an empty name, so the result does
    // not depend on the desktop of the computer.
    ui.services.setFolderHandlerQuery([] { return std::optional<QString>(QString()); });
    showReceivePanel();
    ASSERT_TRUE(ui.click(ui.item("openFolderButton")));
    // The window has to say so itself and must not pass the folder on to a desktop that can do
    // nothing with it.
    EXPECT_TRUE(ui.opened.urls.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return alertUp(); }));
    EXPECT_EQ(notice(), "无法打开接收文件夹。这台电脑上没有能打开文件夹的文件管理器。");
}

TEST_F(WindowTest, FolderButtonCreatesTheMissingFolderAndOpensIt) {
    showReceivePanel();
    const QString folder = ui.receiver->directory();
    // Makes sure the folder is still missing, as the test would otherwise not show that the click
    // creates it.
    ASSERT_FALSE(QDir(folder).exists());
    ASSERT_TRUE(ui.click(ui.item("openFolderButton")));
    EXPECT_TRUE(QDir(folder).exists());
    // Opened exactly once, and only after the folder was there to be shown.
    ASSERT_EQ(ui.opened.urls.size(), 1);
    EXPECT_EQ(ui.opened.urls.first(), QUrl::fromLocalFile(folder));
    EXPECT_FALSE(alertUp());
}

// A text is shown as the characters it is made of, markup and all; only a text that is one
// web address gets a button to open it, and only its click opens it.
TEST_F(WindowTest, ReceivedTextsAreShownAsPlainTextAndOnlyAnAddressCanBeOpened) {
    test::OpenedUrls web;
    // From here on https addresses opened through QDesktopServices go to this object and not to a
    // browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &web, "open");
    // Takes the handler back on every way out, including an assert that ends the test early.
    // Declared after "web", it is destroyed before it, so the handler never points to an object
    // that has gone.
    struct Unset {
        ~Unset() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    } unset;
    showReceivePanel();
    EXPECT_FALSE(shown(ui.item("receivedTexts")));
    startReceiver();
    // Holds markup, an image that would be loaded from the net, a link and a bare address among
    // other words, so any reading as rich text would show.
    const QString hostile = QStringLiteral("<b>粗体</b><img src=\"https://example.com/x.png\">\n"
                                           "<a href=\"https://example.com\">点我</a> https://example.com");
    const QString address = QStringLiteral("https://example.com/路径?q=1");
    // The helper is a function of its own, so its fatal failures end only the helper; the macro
    // makes them end this test as well.
    ASSERT_NO_FATAL_FAILURE(receiveText(ui, hostile.toStdString()));
    // Sent with spaces before and a line break after the address, which must not keep it from
    // counting as one web address.
    ASSERT_NO_FATAL_FAILURE(receiveText(ui, "  " + address.toStdString() + "\n"));
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->texts().size() == 2; }));
    ASSERT_TRUE(ui.click(ui.item("receivedTab")));
    ASSERT_TRUE(waitUntil([&] { return ui.findAll("textRow").size() == 2; }));
    EXPECT_TRUE(shown(ui.item("receivedTexts")));
    EXPECT_EQ(text(ui.find("receiverStatus")), "已收到文字");
    EXPECT_TRUE(web.urls.isEmpty()) << "an address was opened without a click";

    QObject* hostileRow = nullptr;
    QObject* addressRow = nullptr;
    // The rows are told apart by their full preview text. The comparison includes the spaces
    // around the address, so a text that had been trimmed would find no row.
    for (QObject* row : ui.findAll("textRow")) {
        const QString shownText = text(row->findChild<QObject*>("textPreview"));
        if (shownText == hostile) hostileRow = row;
        if (shownText == "  " + address + "\n") addressRow = row;
    }
    ASSERT_NE(hostileRow, nullptr);
    ASSERT_NE(addressRow, nullptr);
    QObject* preview = hostileRow->findChild<QObject*>("textPreview");
    EXPECT_EQ(preview->property("textFormat").toInt(), Qt::PlainText);
    // Named by the first 40 characters of its first line, and a row by its words without the
    // spaces around them.
    EXPECT_EQ(accessibleName(hostileRow), QStringLiteral("<b>粗体</b><img src=\"https://example.com/x"));
    EXPECT_EQ(accessibleName(addressRow), QStringLiteral("https://example.com/路径?q=1"));
    // An address does stand in this text, but among other words, and that is not enough for a
    // button.
    EXPECT_FALSE(shown(hostileRow->findChild<QQuickItem*>("openTextButton")));

    auto* open = addressRow->findChild<QQuickItem*>("openTextButton");
    ASSERT_TRUE(shown(open));
    EXPECT_EQ(text(open), "打开");
    EXPECT_EQ(accessibleName(open), "在浏览器中打开 " + QUrl(address).toString());
    ASSERT_TRUE(ui.click(open));
    // Exactly one address was opened, and without the spaces it came with.
    EXPECT_EQ(web.urls, QList<QUrl>{QUrl(address)});

    // Copy takes the whole text, not its preview.
    auto* copy = hostileRow->findChild<QQuickItem*>("copyTextButton");
    EXPECT_EQ(text(copy), "复制");
    ASSERT_TRUE(ui.click(copy));
    // The clipboard must hold the second line as well, markup and all, just as it was sent.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), hostile);
    EXPECT_TRUE(waitUntil([&] { return copiedNote(copy)->property("opened").toBool(); }));
    EXPECT_EQ(text(copiedNote(copy)), "文字已复制。");
    EXPECT_FALSE(alertUp());
}

// The rows of a list as they stand on screen, top first.
QList<QQuickItem*> rowsTopFirst(const WindowHarness& ui, const QString& objectName) {
    // Takes only visible rows and sorts them by their place in the scene, because the order in
    // which objects are found need not be the order on screen.
    QList<QQuickItem*> rows;
    for (QObject* found : ui.findAll(objectName))
        if (auto* row = qobject_cast<QQuickItem*>(found); row && row->isVisible()) rows.append(row);
    std::sort(rows.begin(), rows.end(),
              [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
    return rows;
}

// The item is on screen whole: inside the window, and inside every list or scrolling area that
// holds it.
::testing::AssertionResult inView(QQuickItem* item) {
    // Gives a result with a message instead of a bool, so a failure tells where the item was. A
    // null item is answered as not shown, which lets callers pass on a lookup unchecked.
    if (!item || !item->isVisible()) return ::testing::AssertionFailure() << "not shown";
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF window(QPointF(0, 0), item->window()->size());
    if (!window.contains(box))
        return ::testing::AssertionFailure()
               << "at (" << box.x() << ", " << box.y() << ") to (" << box.right() << ", " << box.bottom()
               << ") in a window " << window.width() << " × " << window.height();
    // Being inside the window is not enough: a list cuts off what passes its own edge, so every
    // scrolling ancestor is compared as well.
    for (QQuickItem* area = item->parentItem(); area; area = area->parentItem()) {
        if (!area->inherits("QQuickFlickable")) continue;
        const QRectF room = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
        if (!room.contains(box))
            return ::testing::AssertionFailure()
                   << "at (" << box.x() << ", " << box.y() << ") to (" << box.right() << ", " << box.bottom()
                   << "), out of " << area->objectName().toStdString() << " at (" << room.x() << ", "
                   << room.y() << ") to (" << room.right() << ", " << room.bottom() << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(WindowTest, ReceivedFilesAreListedNewestFirstUnderTheirStoredNamesAndOpenOrReveal) {
    // The test talks to a file manager over the session bus, so it stops right here if the private
    // bus did not come up.
    ASSERT_TRUE(test::PrivateSessionBus::problem().isEmpty())
        << test::PrivateSessionBus::problem().constData();
    // Registered before anything is revealed, so that the calls find it. It records them for the
    // comparisons below.
    test::BusFileManager fileManager;
    ASSERT_TRUE(fileManager.registered());

    // Clicks the tab itself, because showReceivePanel() would enlarge the window and this test
    // needs the size it opens with.
    ASSERT_TRUE(ui.click(ui.item("receiveTab")));
    startReceiver();
    EXPECT_FALSE(shown(ui.item("receivePages")));
    // One text and two photos with the same name: this gives the 3 items of the tab and makes the
    // second file take the name "photo (2).jpg".
    ASSERT_NO_FATAL_FAILURE(receiveText(ui, "会议改到三点"));
    ASSERT_NO_FATAL_FAILURE(receivePhoto(ui));
    ASSERT_NO_FATAL_FAILURE(receivePhoto(ui));
    // The scanning page stays until the user turns to what came.
    ASSERT_TRUE(waitUntil([&] { return text(ui.find("receivedTab")) == "已收到 · 3 项"; }));
    EXPECT_TRUE(shown(ui.item("lanCard")));
    EXPECT_FALSE(shown(ui.item("receivedPage")));
    ASSERT_TRUE(ui.click(ui.item("receivedTab")));
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("receivedPage")); }));
    EXPECT_FALSE(shown(ui.item("lanCard")));

    const QDir folder(ui.receiver->directory());
    const QUrl first = QUrl::fromLocalFile(folder.filePath("photo.jpg"));
    const QUrl second = QUrl::fromLocalFile(folder.filePath("photo (2).jpg"));
    // These pointers are used to the end of the test, so nothing further is received and no row is
    // replaced.
    const QList<QQuickItem*> rows = rowsTopFirst(ui, "receivedFileRow");
    ASSERT_EQ(rows.size(), 2);
    const QStringList names{text(rows[0]->findChild<QObject*>("receivedFileName")),
                            text(rows[1]->findChild<QObject*>("receivedFileName"))};
    EXPECT_EQ(names, (QStringList{"photo (2).jpg", "photo.jpg"}));
    // Turns the receiver's own time stamp into the local time the row shows. The current time
    // could already be a second further on.
    const QString time =
        QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           ui.receiver->received().front().date.time_since_epoch())
                                           .count())
            .toString("HH:mm:ss");
    EXPECT_EQ(text(rows[0]->findChild<QObject*>("receivedFileSize")), "5 字节");
    EXPECT_EQ(text(rows[0]->findChild<QObject*>("receivedFileTime")), time);
    EXPECT_EQ(text(rows[0]->findChild<QObject*>("receivedFilePeer")), "来自 127.0.0.1");
    EXPECT_EQ(accessibleName(rows[0]), "photo (2).jpg，5 字节，" + time + " 收到，来自 127.0.0.1");
    EXPECT_EQ(accessibleName(ui.find("receivedFileRows")), "本次收到的文件");
    EXPECT_EQ(accessibleName(rows[1]->findChild<QObject*>("revealFileButton")), "在文件夹中显示 photo.jpg");

    // Both lists whole at the usual size and at the smallest, the panel itself unscrolled.
    const QSize usual = ui.window()->size();
    // The usual size comes first and the smallest second, where the room for two lists is
    // tightest.
    for (const QSize size : {usual, QSize(ui.window()->minimumWidth(), ui.window()->minimumHeight())}) {
        ui.window()->resize(size);
        ASSERT_TRUE(waitUntil([&] { return ui.window()->size() == size; }));
        // Looks the items up on each call, as the layout may still be changing, and adds the name
        // of the one that does not fit.
        const auto everythingInView = [&]() -> ::testing::AssertionResult {
            QList<QQuickItem*> items{ui.item("receivedFilesTitle"), ui.item("receivedTextsTitle"),
                                     ui.item("textRow")};
            items += rowsTopFirst(ui, "receivedFileRow");
            for (QQuickItem* item : items)
                if (auto result = inView(item); !result)
                    return result << " (" << (item ? item->objectName().toStdString() : "none") << ")";
            return ::testing::AssertionSuccess();
        };
        // A page just shown, or a window just resized, is laid out over a few turns of the loop.
        waitUntil([&] { return bool(everythingInView()); }, std::chrono::seconds(2));
        SCOPED_TRACE(size.height());
        // The wait above only gives the layout time and its answer is not used. This second call
        // is the check and prints the reason.
        EXPECT_TRUE(everythingInView());
        EXPECT_EQ(rowsTopFirst(ui, "receivedFileRow").size(), 2);
        auto* scroll = ui.item("receiveScroll");
        // The panel around the lists has no more content than room, so it has nothing to scroll.
        EXPECT_LE(qmlValue(scroll, "contentHeight").toReal(), qmlValue(scroll, "availableHeight").toReal());
    }
    ui.window()->resize(usual);
    ASSERT_TRUE(waitUntil([&] { return ui.window()->size() == usual; }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));

    // Tab runs from the page's tab through each row and its button, newest first.
    ui.item("receivedTab")->forceActiveFocus(Qt::TabFocusReason);
    // Four Tab presses give four stops: the newest row, its button, the older row, its button.
    QList<QQuickItem*> stops;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(ui.window(), Qt::Key_Tab);
        stops.append(ui.window()->activeFocusItem());
    }
    EXPECT_EQ(stops, (QList<QQuickItem*>{rows[0], rows[0]->findChild<QQuickItem*>("revealFileButton"),
                                         rows[1], rows[1]->findChild<QQuickItem*>("revealFileButton")}));

    // Enter on the newest row and a double click on the oldest open each file itself.
    rows[0]->forceActiveFocus(Qt::TabFocusReason);
    // The key goes to whatever has the focus, so this is made sure of before it is sent.
    ASSERT_TRUE(rows[0]->hasActiveFocus());
    QTest::keyClick(ui.window(), Qt::Key_Return);
    EXPECT_EQ(ui.opened.urls, QList<QUrl>{second});
    auto* oldestName = rows[1]->findChild<QQuickItem*>("receivedFileName");
    // Aimed at the name in the row and not at its button, which has a meaning of its own for
    // clicks.
    QTest::mouseDClick(ui.window(), Qt::LeftButton, {},
                       oldestName->mapToScene({oldestName->width() / 2, oldestName->height() / 2}).toPoint());
    EXPECT_EQ(ui.opened.urls, (QList<QUrl>{second, first}));

    // The button shows the file selected in the file manager, and opens nothing.
    ASSERT_TRUE(ui.click(rows[1]->findChild<QQuickItem*>("revealFileButton")));
    // The call travels over the bus and arrives some turns of the loop later.
    ASSERT_TRUE(waitUntil([&] { return !fileManager.manager.shownItems.isEmpty(); }));
    // One call with one file in it. The address is compared fully encoded, so the space in "photo
    // (2).jpg" would be sent as "%20".
    EXPECT_EQ(fileManager.manager.shownItems, QList<QStringList>{{first.toString(QUrl::FullyEncoded)}});
    EXPECT_EQ(fileManager.manager.startupIds, QStringList{QString()});
    // Still the two files opened above, so revealing did not open anything in addition.
    EXPECT_EQ(ui.opened.urls.size(), 2) << "the folder was opened as well";
    // Return on the button is the button's, not the row's.
    auto* newestReveal = rows[0]->findChild<QQuickItem*>("revealFileButton");
    newestReveal->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(newestReveal->hasActiveFocus());
    QTest::keyClick(ui.window(), Qt::Key_Return);
    // The second call comes from the key. Had the row taken the key, the file would have been
    // opened instead.
    ASSERT_TRUE(waitUntil([&] { return fileManager.manager.shownItems.size() == 2; }));
    EXPECT_EQ(fileManager.manager.shownItems.back(), QStringList{second.toString(QUrl::FullyEncoded)});
    EXPECT_EQ(ui.opened.urls.size(), 2) << "Return on the button opened the file";
    // And a double click on it reveals twice.
    QTest::mouseDClick(
        ui.window(), Qt::LeftButton, {},
        newestReveal->mapToScene({newestReveal->width() / 2, newestReveal->height() / 2}).toPoint());
    // A double click is two clicks for the button, so two calls are added to the two before, which
    // makes 4.
    ASSERT_TRUE(waitUntil([&] { return fileManager.manager.shownItems.size() == 4; }));
    EXPECT_EQ(ui.opened.urls.size(), 2) << "a double click on the button opened the file";

    // A file that is gone is said so rather than handed to the desktop.
    ASSERT_TRUE(QFile::remove(second.toLocalFile()));
    rows[0]->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.window(), Qt::Key_Return);
    EXPECT_EQ(ui.opened.urls.size(), 2);
    EXPECT_EQ(notice(), "无法打开这个文件，它可能已被移动或删除。");
}

// More files and texts than the smallest window holds: each list keeps its heading and its
// newest row in view and scrolls the rest inside itself, and the panel around them stays still.
TEST_F(WindowTest, LongReceivedListsScrollWithinThemselvesInTheSmallestWindow) {
    const QSize smallest(ui.window()->minimumWidth(), ui.window()->minimumHeight());
    ui.window()->resize(smallest);
    // The lists are filled only after the window has shrunk, so they have to fit into the small
    // size from the first item on.
    ASSERT_TRUE(waitUntil([&] { return ui.window()->size() == smallest; }));
    ASSERT_TRUE(ui.click(ui.item("receiveTab")));
    startReceiver();
    // Each round brings one photo and one text. The files become "photo.jpg" up to "photo (8).jpg"
    // and the texts are numbered from 0 to 7, so the last of each is the newest.
    for (int i = 0; i < 8; ++i) {
        ASSERT_NO_FATAL_FAILURE(receivePhoto(ui));
        ASSERT_NO_FATAL_FAILURE(receiveText(ui, "第 " + std::to_string(i) + " 段文字"));
    }
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->texts().size() == 8; }));
    ASSERT_TRUE(ui.click(ui.item("receivedTab")));
    QQuickItem* files = ui.item("receivedFileRows");
    QQuickItem* texts = ui.item("textRows");
    // Looks the rows up anew each time, as a list makes and drops them while it is laid out.
    // Missing rows are a failure of their own, which also guards the front() calls below.
    const auto settled = [&]() -> ::testing::AssertionResult {
        for (const QString name : {"receivedFilesTitle", "receivedTextsTitle"})
            if (auto result = inView(ui.item(name)); !result)
                return result << " (" << name.toStdString() << ")";
        const QList<QQuickItem*> fileRows = rowsTopFirst(ui, "receivedFileRow");
        const QList<QQuickItem*> textRows = rowsTopFirst(ui, "textRow");
        if (fileRows.isEmpty() || textRows.isEmpty()) return ::testing::AssertionFailure() << "no rows";
        if (auto result = inView(fileRows.front()); !result) return result << " (newest file)";
        if (auto result = inView(textRows.front()); !result) return result << " (newest text)";
        return ::testing::AssertionSuccess();
    };
    waitUntil([&] { return bool(settled()); }, std::chrono::seconds(2));
    // The real check after the wait above, giving the item that is out of view and its place.
    EXPECT_TRUE(settled());
    EXPECT_EQ(text(rowsTopFirst(ui, "receivedFileRow").front()->findChild<QObject*>("receivedFileName")),
              "photo (8).jpg");
    EXPECT_EQ(text(rowsTopFirst(ui, "textRow").front()->findChild<QObject*>("textPreview")), "第 7 段文字");
    // Content higher than the list itself means that it has something to scroll, the case this
    // test is for.
    EXPECT_GT(files->property("contentHeight").toReal(), files->height());
    EXPECT_GT(texts->property("contentHeight").toReal(), texts->height());
    auto* scroll = ui.item("receiveScroll");
    EXPECT_LE(qmlValue(scroll, "contentHeight").toReal(), qmlValue(scroll, "availableHeight").toReal());
    // The lists scroll by themselves, down to their oldest rows: the files' to the row the keyboard
    // goes to.
    rowsTopFirst(ui, "receivedFileRow").back()->forceActiveFocus(Qt::TabFocusReason);
    // Called by name because it is a method of the QML list without a public C++ class.
    ASSERT_TRUE(QMetaObject::invokeMethod(texts, "positionViewAtEnd"));
    // The oldest rows may be made only now that they come into view, so they are looked up on each
    // try. The empty checks stand before back(), which needs at least one row.
    ASSERT_TRUE(waitUntil([&] {
        const QList<QQuickItem*> fileRows = rowsTopFirst(ui, "receivedFileRow");
        const QList<QQuickItem*> textRows = rowsTopFirst(ui, "textRow");
        return !fileRows.isEmpty() && !textRows.isEmpty() && inView(fileRows.back()) &&
               inView(textRows.back()) &&
               text(fileRows.back()->findChild<QObject*>("receivedFileName")) == "photo.jpg" &&
               text(textRows.back()->findChild<QObject*>("textPreview")) == "第 0 段文字";
    }));
    // The headings lie outside the lists, so scrolling down to the end must leave them where they
    // are.
    EXPECT_TRUE(inView(ui.item("receivedFilesTitle")));
    EXPECT_TRUE(inView(ui.item("receivedTextsTitle")));
}

TEST_F(WindowTest, WithoutAFileManagerOnTheBusRevealOpensTheFolder) {
    // On the private bus no file manager is registered in this test, so the call to show the file
    // finds nobody to answer it.
    ASSERT_TRUE(test::PrivateSessionBus::problem().isEmpty())
        << test::PrivateSessionBus::problem().constData();
    showReceivePanel();
    startReceiver();
    ASSERT_NO_FATAL_FAILURE(receivePhoto(ui));
    ASSERT_TRUE(ui.click(ui.item("receivedTab")));
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("revealFileButton")); }));
    ASSERT_TRUE(ui.click(ui.item("revealFileButton")));
    // Opening the folder follows only after the attempt on the bus has failed, so it is waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return !ui.opened.urls.isEmpty(); }));
    // The folder is opened and not the photo; the user asked where the file is, not to see it.
    EXPECT_EQ(ui.opened.urls, QList<QUrl>{QUrl::fromLocalFile(ui.receiver->directory())});
}

} // namespace
} // namespace quindle

namespace quindle {
namespace {

// Walks through the three ways to answer the question with one window: Escape, the button for
// going on, and the one for quitting, which has to come last because the window is closed after
// it. An unfinished upload, then a paused one, then a paused one with an open share give the
// question its changing words.
TEST_F(WindowTest, ClosingWhileSomethingIsUnderWayAsksAndOnlyQuitClosesTheWindow) {
    // Closing the last window must not end the test's own run.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Restores the setting when the test ends, also when an assert ends it early, since it belongs
    // to the application and would reach the tests that follow.
    struct Restore {
        ~Restore() { QGuiApplication::setQuitOnLastWindowClosed(true); }
    } restore;
    showReceivePanel();
    startReceiver();
    // The question has a window of its own, so keys and clicks meant for it are sent there and not
    // to the main window.
    auto* guard = qobject_cast<QQuickWindow*>(ui.find("closeGuard"));
    ASSERT_TRUE(guard);
    const QUrl url = ui.receiver->url();
    test::LoopbackClient phone(static_cast<std::uint16_t>(url.port()));
    // Announces 4000 bytes while 1000 are sent, so the upload is surely still open when the window
    // is asked to close.
    const std::string head =
        "POST " + url.path().toStdString() +
        "upload?name=clip.mov HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(url.port()) +
        "\r\nContent-Length: 4000\r\n\r\n";
    ASSERT_TRUE(phone.send(head + std::string(1000, 'v')));
    // The receiver must know of the upload first, or the window would find nothing under way and
    // simply close.
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->uploads().size() == 1; }));

    // Alt+F4 or the title bar's button: the window stays and asks, going on has the keyboard.
    ui.window()->close();
    // Visible is not enough: the keys below need the dialog to be the active window.
    ASSERT_TRUE(waitUntil([&] { return guard->isVisible() && guard->isActive(); }));
    EXPECT_TRUE(ui.window()->isVisible());
    EXPECT_EQ(text(ui.find("closeGuardMessage")), "正在接收 1 个文件，退出会中断传输。");
    // Its title is the question, what a screen reader says first, and its buttons say it too.
    EXPECT_EQ(guard->title(), "正在接收 1 个文件，退出会中断传输。");
    for (const char* button : {"keepTransferringButton", "quitAnywayButton"}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(ui.find(button));
        ASSERT_TRUE(accessible) << button;
        // The description repeats the question on the buttons, so it is heard even when the focus
        // goes straight to one of them.
        EXPECT_EQ(accessible->text(QAccessible::Description), "正在接收 1 个文件，退出会中断传输。")
            << button;
    }
    EXPECT_EQ(text(ui.find("keepTransferringButton")), "继续传输");
    EXPECT_EQ(text(ui.find("quitAnywayButton")), "退出");
    // The focus starts on the answer that loses nothing, so a hasty Return does not break off the
    // transfer.
    EXPECT_TRUE(
        waitUntil([&] { return ui.find("keepTransferringButton")->property("activeFocus").toBool(); }));
    EXPECT_TRUE(ui.find("keepTransferringButton")->property("visualFocus").toBool());

    // Escape goes on: the dialog goes, and the upload comes whole.
    QTest::keyClick(guard, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !guard->isVisible(); }));
    EXPECT_TRUE(ui.window()->isVisible());
    // 1000 + 3000 bytes complete the 4000 over the same connection, which shows that asking did
    // not disturb the upload.
    ASSERT_TRUE(phone.send(std::string(3000, 'v')));
    EXPECT_NE(phone.readAll().find("201 Created"), std::string::npos);
    // Waits until the finished file has left the uploads, so the next question speaks of the
    // paused one alone.
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->received().size() == 1; }));

    // The mouse on "继续传输" goes on as well.
    ASSERT_NO_FATAL_FAILURE(pauseUpload(ui, "paused.mov"));
    ui.window()->close();
    ASSERT_TRUE(waitUntil([&] { return guard->isVisible() && guard->isActive(); }));
    EXPECT_EQ(text(ui.find("closeGuardMessage")), "1 个文件已暂停接收，退出会中断传输。");
    {
        QQuickItem* keep = ui.item("keepTransferringButton");
        // A click needs a window that is really on screen; being visible can come a little
        // earlier.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(guard));
        // The button's middle is mapped within the dialog's own scene, and the click goes to the
        // dialog.
        QTest::mouseClick(guard, Qt::LeftButton, {},
                          keep->mapToScene(QPointF(keep->width() / 2, keep->height() / 2)).toPoint());
    }
    ASSERT_TRUE(waitUntil([&] { return !guard->isVisible(); }));
    EXPECT_TRUE(ui.window()->isVisible());

    // With a share open too; Tab reaches "退出" and Return chooses it: the window closes.
    ui.transfer->add({ui.file("a.jpg")});
    ui.transfer->send();
    // The share is the second thing under way, and the next question has to name it beside the
    // paused file.
    ASSERT_TRUE(ui.transfer->sharing());
    ui.window()->close();
    ASSERT_TRUE(waitUntil([&] { return guard->isVisible() && guard->isActive(); }));
    EXPECT_EQ(text(ui.find("closeGuardMessage")), "1 个文件已暂停接收，正在发送到手机，退出会中断传输。");
    // The focus starts on the button for going on, so a single Tab leads to the one that quits.
    QTest::keyClick(guard, Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return ui.find("quitAnywayButton")->property("activeFocus").toBool(); }));
    QTest::keyClick(guard, Qt::Key_Return);
    // Only this answer lets the window close, although upload and share are both still open.
    EXPECT_TRUE(waitUntil([&] { return !ui.window()->isVisible(); }));
}
} // namespace
} // namespace quindle
