#include "ShareQtSupport.h"

#include "app/ArrivalNotifier.h"
#include "app/DesktopServices.h"
#include "app/MainWindow.h"
#include "app/ShareWindow.h"
#include "receiver/FirewallCheck.h"
#include "receiver/LANReceiver.h"
#include "share/SharedItem.h"
#include "tests/support/LoopbackClient.h"
#include "texts/Texts.h"
#include "transfer/LanShareService.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace quindle;
using namespace quindle::test;

namespace {

void collect(QObject* object, const QString& name, QSet<QObject*>& seen, QList<QQuickItem*>& found) {
    if (!object || seen.contains(object)) return;
    seen.insert(object);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item && object->objectName() == name) found.append(item);
    for (QObject* child : object->children())
        collect(child, name, seen, found);
    // Delegates hang from the item tree without being its QObject children.
    if (item)
        for (QQuickItem* child : item->childItems())
            collect(child, name, seen, found);
}

QList<QQuickItem*> findAll(QQuickWindow* window, const QString& name) {
    QSet<QObject*> seen;
    QList<QQuickItem*> found;
    collect(window->contentItem(), name, seen, found);
    return found;
}

QQuickItem* find(QQuickWindow* window, const QString& name) {
    const auto found = findAll(window, name);
    return found.isEmpty() ? nullptr : found.first();
}

QString textOf(QQuickItem* item) {
    return item ? item->property("text").toString() : QString();
}

// Every text the window shows, labels and buttons alike.
QStringList textsOf(QQuickWindow* window) {
    QSet<QObject*> seen;
    QList<QQuickItem*> items;
    collect(window->contentItem(), QString(), seen, items);
    QStringList texts;
    for (QObject* object : std::as_const(seen))
        if (auto* item = qobject_cast<QQuickItem*>(object); item && item->isVisible())
            if (const QVariant text = item->property("text"); text.isValid()) texts << text.toString();
    return texts;
}

// Holds a folder walk until the test lets it go, or the walk is told to stop.
class Gate {
public:
    void wait(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, stop, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any opened_;
    bool open_ = false;
};

// The row of the share window that lists the item, and one of its parts.
QQuickItem* rowPart(QQuickWindow* window, const QString& name, const QString& part) {
    for (QQuickItem* row : findAll(window, "shareRow")) {
        if (row->property("name").toString() != name) continue;
        QSet<QObject*> seen;
        QList<QQuickItem*> found;
        collect(row, part, seen, found);
        return found.isEmpty() ? nullptr : found.first();
    }
    return nullptr;
}

// The real main window with the real pending list and LAN share, on the offscreen screen.
class ShareWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = loadMainWindow(*engine, transfer, receiver, services, notifier);
        ASSERT_TRUE(main);
        main->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        files = {share.write("报告 2024.pdf", QByteArray(1500, 'p')), share.write("notes.txt", "notes"),
                 share.write("相册/a.jpg", QByteArray(70000, 'j'))};
        files.last() = QUrl::fromLocalFile(share.root + "/相册");
        transfer.add(files);
    }

    void TearDown() override {
        // A share still open goes with its window before the window's engine does.
        const QPointer<ShareSession> session = presented;
        if (session && session->isActive()) session->cancel();
        EXPECT_TRUE(waitUntil([&] { return !session; })) << "the ended share was never let go";
        engine.reset();
    }

    // Sends, and returns the share window once it is up.
    QQuickWindow* open() {
        transfer.send();
        if (!transfer.sharing()) return nullptr;
        if (!presented) return nullptr;
        auto* window = presented->findChild<QQuickWindow*>();
        if (!window || !QTest::qWaitForWindowExposed(window) || !QQuickTest::qWaitForPolish(window))
            return nullptr;
        return window;
    }

    bool click(QQuickWindow* window, QQuickItem* item) {
        if (!item || !item->isVisible() || !item->isEnabled() || !QQuickTest::qWaitForPolish(window))
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

    std::string download(const std::string& rest) {
        return quindle::test::exchange(portOf(*presented), getRequest(*presented, rest));
    }

    ShareFiles share;
    QList<QUrl> files;
    DesktopServices services;
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    // The session goes away when its share ends; a guarded pointer tells.
    QPointer<ShareSession> presented;
    // ufw as the test writes it in this folder, and no firewalld: the bus address leads nowhere.
    QTemporaryDir firewallFolder;
    SharePresenter show = shareWindowPresenter(*engine, services, [this](FirewallCheck& firewall) {
        firewall.setBusAddress("unix:path=" + firewallFolder.filePath("no-bus"));
        firewall.setUfwFiles({firewallFolder.filePath("ufw.conf"), firewallFolder.filePath("default-ufw"),
                              firewallFolder.filePath("user.rules")});
    });
    // How the share sums its folders; a walk reads it on its own thread.
    FolderSizer sizer = folderSize;
    TransferModel transfer{[this] {
        return std::make_shared<LanShareService>(
            [this](ShareSession& session, QWindow* parent) {
                presented = &session;
                show(session, parent);
            },
            [] { return std::optional<std::string>("127.0.0.1"); },
            [this](const std::string& path, std::stop_token stop) { return sizer(path, stop); });
    }};
    LANReceiver receiver{share.root + "/received", QStringLiteral("127.0.0.1")};
    ArrivalNotifier notifier{receiver, services};
    QQuickWindow* main = nullptr;
};

} // namespace

TEST_F(ShareWindowTest, ShowsTheShareAttachedToTheMainWindowAndCountsCompletedDownloads) {
    QQuickWindow* window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), QStringLiteral("发送到手机"));
    EXPECT_EQ(window->transientParent(), main);
    EXPECT_EQ(window->modality(), Qt::NonModal);
    const QStringList labels = textsOf(window);
    for (const QString& text :
         {QStringLiteral("用手机扫码下载"),
          QStringLiteral("手机与这台电脑连接同一 Wi-Fi，用相机扫描二维码，在浏览器中下载文件。"),
          QStringLiteral("复制下载地址"), QStringLiteral("取消"), QStringLiteral("完成")})
        EXPECT_TRUE(labels.contains(text)) << text.toStdString();

    QQuickItem* code = find(window, "shareQrCode");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->property("text").toString(), presented->address());
    EXPECT_TRUE(code->property("available").toBool());
    EXPECT_EQ(textOf(find(window, "shareAddress")), presented->address());
    EXPECT_TRUE(presented->address().startsWith("http://127.0.0.1:"));

    auto rows = [&] {
        QStringList shown;
        const auto names = findAll(window, "shareRowName");
        const auto sizes = findAll(window, "shareRowSize");
        const auto counts = findAll(window, "shareRowDownloads");
        for (int i = 0; i < names.size(); ++i)
            shown << textOf(names[i]) + " | " + textOf(sizes[i]) + " | " +
                         (counts[i]->isVisible() ? textOf(counts[i]) : QString());
        return shown;
    };
    // The folder's size follows from its walk.
    const QStringList listed = {"报告 2024.pdf | 1.5 KB | ", "notes.txt | 5 字节 | ", "相册 | 70 KB | "};
    EXPECT_TRUE(waitUntil([&] { return rows() == listed; })) << rows().join(" / ").toStdString();

    // Two whole downloads of the first file, part of the second, the folder once.
    ASSERT_TRUE(download("files/0/%E6%8A%A5%E5%91%8A%202024.pdf").starts_with("HTTP/1.1 200 OK"));
    ASSERT_TRUE(download("files/0/%E6%8A%A5%E5%91%8A%202024.pdf").starts_with("HTTP/1.1 200 OK"));
    ASSERT_TRUE(quindle::test::exchange(portOf(*presented),
                                        getRequest(*presented, "files/1/notes.txt", "Range: bytes=0-1\r\n"))
                    .starts_with("HTTP/1.1 206"));
    ASSERT_TRUE(download("files/2/%E7%9B%B8%E5%86%8C.zip").starts_with("HTTP/1.1 200 OK"));
    const QStringList counted = {"报告 2024.pdf | 1.5 KB | 已下载 2 次", "notes.txt | 5 字节 | ",
                                 "相册 | 70 KB | 已下载 1 次"};
    EXPECT_TRUE(waitUntil([&] { return rows() == counted; })) << rows().join(" / ").toStdString();

    if (const QByteArray folder = qgetenv("QUINDLE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(window->grabWindow().save(QString::fromLocal8Bit(folder) + "/share-window.png"));
    }

    // For a screen reader: the list and each row by its item's name, with its size and count.
    const auto accessible = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };
    ASSERT_TRUE(accessible(find(window, "shareRows")));
    EXPECT_EQ(accessible(find(window, "shareRows"))->role(), QAccessible::List);
    EXPECT_EQ(accessible(find(window, "shareRows"))->text(QAccessible::Name), "发送的项目");
    QStringList described;
    for (QQuickItem* row : findAll(window, "shareRow")) {
        EXPECT_EQ(accessible(row)->role(), QAccessible::ListItem);
        described << accessible(row)->text(QAccessible::Name) + " | " +
                         accessible(row)->text(QAccessible::Description);
    }
    EXPECT_EQ(described, QStringList({"报告 2024.pdf | 1.5 KB · 已下载 2 次", "notes.txt | 5 字节",
                                      "相册 | 70 KB · 已下载 1 次"}));
    EXPECT_EQ(accessible(find(window, "shareAddress"))->text(QAccessible::Name), "下载地址");

    // Copying the address says so under the button, as the receive panel's copy does: no alert
    // over the code, and the window keeps its height.
    const qreal height = window->height();
    ASSERT_TRUE(click(window, find(window, "copyAddressButton")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), presented->address());
    QObject* note = find(window, "copyAddressButton")->findChild<QObject*>("copiedNote");
    ASSERT_TRUE(note);
    EXPECT_TRUE(waitUntil([&] { return note->property("opened").toBool(); }));
    EXPECT_EQ(note->property("text").toString(), "下载地址已复制。结束发送后，这个地址会失效。");
    ASSERT_TRUE(find(window, "noticeMessage"));
    EXPECT_FALSE(find(window, "noticeMessage")->isVisible());
    EXPECT_TRUE(window->property("notice").toString().isEmpty());
    EXPECT_EQ(window->height(), height);
    EXPECT_TRUE(waitUntil([&] { return !note->property("visible").toBool(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(transfer.sharing());
    EXPECT_EQ(find(window, "shareCancelButton")->height(), find(window, "shareDoneButton")->height());

    // The window ends with the share: hidden, or already deleted with it.
    QPointer<QQuickWindow> ended(window);
    ASSERT_TRUE(click(window, find(window, "shareDoneButton")));
    EXPECT_FALSE(transfer.sharing());
    EXPECT_EQ(transfer.message(), sharedMessage);
    EXPECT_TRUE(!ended || !ended->isVisible());
    EXPECT_EQ(transfer.files(), files);
}

TEST_F(ShareWindowTest, AFirewallHintShowsForTheSharesPort) {
    for (const auto& [name, line] :
         {std::pair{"ufw.conf", QByteArray("ENABLED=yes\n")},
          std::pair{"default-ufw", QByteArray("DEFAULT_INPUT_POLICY=\"DROP\"\n")}}) {
        QFile file(firewallFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line);
    }
    QQuickWindow* window = open();
    ASSERT_TRUE(window);
    QQuickItem* hint = find(window, "shareFirewallHint");
    ASSERT_TRUE(hint);
    EXPECT_TRUE(waitUntil([&] { return hint->isVisible(); }));
    EXPECT_EQ(textOf(find(window, "firewallCommand")),
              QString("sudo ufw allow %1/tcp").arg(portOf(*presented)));
    // The window grows to hold it: the buttons below stay on screen.
    QQuickItem* done = find(window, "shareDoneButton");
    EXPECT_TRUE(
        waitUntil([&] { return done->mapToScene(QPointF(0, done->height())).y() <= window->height(); }));
}

TEST_F(ShareWindowTest, CancelAndClosingTheWindowEndTheShare) {
    // How the window ends the share; the outcomes themselves are the pending list's (LanShareTest).
    enum class Ending { cancelButton, closed, returnOnFocused };
    struct Case {
        const char* label;
        bool downloadFirst;
        Ending ending;
        QString message;
        // The button that holds the keyboard when Return is pressed.
        const char* focused = "";
    };
    const Case cases[] = {
        {"cancel button", false, Ending::cancelButton, cancelledMessage},
        {"window closed", false, Ending::closed, cancelledMessage},
        {"window closed after a download", true, Ending::closed, sharedMessage},
        {"Return on a focused cancel button", false, Ending::returnOnFocused, cancelledMessage,
         "shareCancelButton"},
        {"Return on a focused done button", false, Ending::returnOnFocused, sharedMessage, "shareDoneButton"},
    };
    for (const auto& c : cases) {
        QQuickWindow* window = open();
        ASSERT_TRUE(window) << c.label;
        const QPointer<ShareSession> session = presented;
        const std::uint16_t port = portOf(*presented);
        QPointer<QQuickWindow> ended(window);
        if (c.downloadFirst) {
            ASSERT_TRUE(download("files/1/notes.txt").starts_with("HTTP/1.1 200 OK")) << c.label;
            ASSERT_TRUE(waitUntil([&] { return presented->completedDownloads() == 1; })) << c.label;
        }
        if (c.ending == Ending::cancelButton) {
            ASSERT_TRUE(click(window, find(window, "shareCancelButton"))) << c.label;
        } else if (c.ending == Ending::returnOnFocused) {
            window->requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << c.label;
            find(window, c.focused)->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(window, Qt::Key_Return);
        } else {
            window->close();
        }
        EXPECT_FALSE(transfer.sharing()) << c.label;
        EXPECT_EQ(transfer.message(), c.message) << c.label;
        EXPECT_EQ(transfer.files(), files) << c.label;
        EXPECT_TRUE(!ended || !ended->isVisible()) << c.label;
        EXPECT_FALSE(LoopbackClient(port).connected()) << c.label;
        // The ended share is let go from the event loop; the next send starts anew after that.
        ASSERT_TRUE(waitUntil([&] { return !session; })) << c.label;
    }
}

TEST_F(ShareWindowTest, QuittingCancelsTheShareAndTakesItsWindowAtOnce) {
    QQuickWindow* window = open();
    ASSERT_TRUE(window);
    const std::uint16_t port = portOf(*presented);
    QPointer<QQuickWindow> shown(window);
    transfer.cancelShare();
    // No event loop runs after the application decides to quit: all of it happens in the call.
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(presented.isNull());
    EXPECT_FALSE(transfer.sharing());
    EXPECT_EQ(transfer.message(), cancelledMessage);
    EXPECT_FALSE(LoopbackClient(port).connected());
    EXPECT_EQ(transfer.files(), files);
}

// The window is up, with the folder's size pending, while the walk of a large tree has not even
// begun; the size follows when the walk ends. A walk that fails leaves the size blank and the
// share running.
TEST_F(ShareWindowTest, TheWindowComesFirstAndAFolderSizeFollowsItsWalk) {
    qint64 total = 70000;
    for (int folder = 0; folder < 40; ++folder)
        for (int file = 0; file < 25; ++file) {
            share.write(QString("相册/%1/%2.bin").arg(folder).arg(file), QByteArray(folder + file, 'b'));
            total += folder + file;
        }
    Gate gate;
    sizer = [&gate](const std::string& path, std::stop_token stop) {
        gate.wait(stop);
        return folderSize(path, stop);
    };
    QQuickWindow* window = open();
    ASSERT_TRUE(window);
    QQuickItem* size = rowPart(window, "相册", "shareRowSize");
    QQuickItem* pending = rowPart(window, "相册", "shareRowSizePending");
    ASSERT_TRUE(size && pending);
    EXPECT_EQ(textOf(size), "");
    EXPECT_TRUE(pending->isVisible());
    EXPECT_EQ(textOf(rowPart(window, "notes.txt", "shareRowSize")), "5 字节");
    // The phone's page leaves the size out rather than showing a wrong one.
    const std::string folderRow = "<span class=\"name\">相册.zip</span>";
    std::string page = download("");
    EXPECT_NE(page.find(folderRow + "</span>"), std::string::npos) << page;

    gate.open();
    const QString expected = texts::sizeText(total);
    EXPECT_TRUE(waitUntil([&] { return textOf(size) == expected; })) << textOf(size).toStdString();
    EXPECT_FALSE(pending->isVisible());
    const std::string sized = folderRow + "<span class=\"size\">" + expected.toStdString() + "</span>";
    EXPECT_TRUE(waitUntil([&] { return download("").find(sized) != std::string::npos; }));
    presented->finish();
    waitUntil([] { return false; }, std::chrono::milliseconds(20));

    sizer = [](const std::string&, std::stop_token) { return std::optional<std::int64_t>(); };
    window = open();
    ASSERT_TRUE(window);
    pending = rowPart(window, "相册", "shareRowSizePending");
    ASSERT_TRUE(pending);
    EXPECT_TRUE(waitUntil([&] { return !pending->isVisible(); }));
    EXPECT_EQ(textOf(rowPart(window, "相册", "shareRowSize")), "");
    EXPECT_TRUE(presented->isActive());
    EXPECT_TRUE(transfer.sharing());
}

// Ending the share while a walk is held stops the walk: nothing waits for it.
TEST_F(ShareWindowTest, EndingTheShareStopsAWalkInProgress) {
    Gate never;
    sizer = [&never](const std::string& path, std::stop_token stop) {
        never.wait(stop);
        return folderSize(path, stop);
    };
    QQuickWindow* window = open();
    ASSERT_TRUE(window);
    transfer.cancelShare();
    EXPECT_TRUE(presented.isNull());
    EXPECT_EQ(transfer.message(), cancelledMessage);
}

// From the keyboard alone: the send button opens the share window, every row of a list longer
// than the window shows is a Tab stop and scrolled into view, and when the window closes the
// keyboard is back on the send button. A screen reader meets the window as a dialog with a
// heading, a named scroll bar and a named busy indicator.
TEST_F(ShareWindowTest, EveryRowIsATabStopAndTheKeyboardComesBackToSendWhenTheWindowCloses) {
    QAccessible::setActive(true);
    QList<QUrl> more;
    for (int i = 0; i < 6; ++i)
        more.append(share.write(QString("extra %1.txt").arg(i), "x"));
    transfer.add(more);
    const int rows = static_cast<int>(transfer.files().size());
    // The walk of the folder holds, so its row keeps its busy indicator.
    Gate gate;
    sizer = [&](const std::string& path, std::stop_token stop) {
        gate.wait(stop);
        return folderSize(path, stop);
    };

    QQuickItem* send = find(main, "sendButton");
    ASSERT_TRUE(send);
    ASSERT_TRUE(waitUntil([&] { return send->isEnabled(); }));
    send->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(main, Qt::Key_Space);
    ASSERT_TRUE(presented);
    auto* window = presented->findChild<QQuickWindow*>();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_FALSE(send->hasActiveFocus());

    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    QQuickItem* busy = find(window, "shareRowSizePending");
    ASSERT_TRUE(busy);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(busy)->text(QAccessible::Name), "正在计算大小");
    QStringList headings, bars;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node) return;
        if (node->role() == QAccessible::Heading) headings << node->text(QAccessible::Name);
        if (node->role() == QAccessible::ScrollBar && !node->state().invisible)
            bars << node->text(QAccessible::Name);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(dialog);
    EXPECT_EQ(headings, QStringList{"用手机扫码下载"});
    EXPECT_EQ(bars, QStringList{"发送的项目"});

    QQuickItem* list = find(window, "shareRows");
    ASSERT_TRUE(list);
    find(window, "copyAddressButton")->forceActiveFocus(Qt::TabFocusReason);
    QSet<QString> reached;
    for (int step = 0; step < 3 * rows && !find(window, "shareCancelButton")->hasActiveFocus(); ++step) {
        QTest::keyClick(window, Qt::Key_Tab);
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
        // The row just past the view is made in idle time, before a person's next key.
        ASSERT_TRUE(waitUntil([&] { return window->incubationController()->incubatingObjectCount() == 0; }));
        QQuickItem* focused = window->activeFocusItem();
        ASSERT_TRUE(focused);
        if (focused->objectName() != "shareRow") continue;
        reached.insert(focused->property("name").toString());
        const QRectF box = focused->mapRectToItem(list, QRectF(0, 0, focused->width(), focused->height()));
        EXPECT_TRUE(QRectF(0, 0, list->width(), list->height()).contains(box))
            << focused->property("name").toString().toStdString();
    }
    EXPECT_EQ(reached.size(), rows);

    gate.open();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(transfer.sharing());
    EXPECT_TRUE(waitUntil([&] { return main->isActive() && send->hasActiveFocus(); }));
    EXPECT_TRUE(send->property("visualFocus").toBool());
}
