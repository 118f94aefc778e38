#include "ShareQtSupport.h"

#include "tests/support/LoopbackClient.h"
#include "transfer/LanShareService.h"
#include "transfer/ShareItems.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quindle;
using namespace quindle::test;

namespace {

// The pending list handing its files to the real LAN share on loopback; the window is stood in
// for by a presenter that only remembers the share it was asked to show.
class LanShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = {share.write("a.txt", "alpha"), share.write("中文 名.bin", QByteArray(300000, 'x')),
                 share.write("相册/1.jpg", "jpeg")};
        files.last() = QUrl::fromLocalFile(share.root + "/相册");
        model.add(files);
        ASSERT_EQ(model.files(), files);
    }

    std::unique_ptr<TransferModel> makeModel() {
        return std::make_unique<TransferModel>([this] {
            return std::make_shared<LanShareService>(
                [this](ShareSession& session, QWindow*) {
                    shown = &session;
                    ++presented;
                },
                [this] { return address; });
        });
    }

    // Starts a share and checks that it runs and serves its page.
    bool startShare() {
        model.send();
        if (!model.sharing() || model.message() != sharingMessage || !shown || !shown->isActive())
            return false;
        port = portOf(*shown);
        return quindle::test::exchange(port, getRequest(*shown, "")).starts_with("HTTP/1.1 200 OK\r\n");
    }

    bool addressIsDead() { return !LoopbackClient(port).connected(); }

    ShareFiles share;
    QList<QUrl> files;
    std::optional<std::string> address = "127.0.0.1";
    ShareSession* shown = nullptr;
    int presented = 0;
    std::uint16_t port = 0;
    std::unique_ptr<TransferModel> owned = makeModel();
    TransferModel& model = *owned;
};

} // namespace

TEST_F(LanShareTest, DoneEndsTheShareAsMadeAndKillsTheAddress) {
    ASSERT_TRUE(startShare());
    EXPECT_EQ(shown->items().rowCount(), 3);
    shown->finish();
    EXPECT_FALSE(model.sharing());
    EXPECT_EQ(model.message(), sharedMessage);
    EXPECT_EQ(model.files(), files);
    EXPECT_TRUE(addressIsDead());
}

TEST_F(LanShareTest, CancellingOrClosingDecidesByWhatWasDownloaded) {
    struct Case {
        const char* label;
        std::string download; // what the phone fetched before the window went
        bool closeWindow;
        QString message;
    };
    const Case cases[] = {
        {"cancel", "", false, cancelledMessage},
        {"cancel after a download", "files/0/a.txt", false, cancelledMessage},
        {"close before any download", "", true, cancelledMessage},
        {"close after only the page", "-", true, cancelledMessage},
        {"close after part of a file", "files/1/%E4%B8%AD%E6%96%87%20%E5%90%8D.bin|bytes=0-99", true,
         cancelledMessage},
        {"close after the last slice of a file", "files/1/%E4%B8%AD%E6%96%87%20%E5%90%8D.bin|bytes=1000-",
         true, cancelledMessage},
        {"close after a file", "files/1/%E4%B8%AD%E6%96%87%20%E5%90%8D.bin", true, sharedMessage},
        {"close after a folder", "files/2/%E7%9B%B8%E5%86%8C.zip", true, sharedMessage},
    };
    for (const auto& c : cases) {
        shown = nullptr;
        ASSERT_TRUE(startShare()) << c.label;
        if (c.download == "-") {
            ASSERT_FALSE(quindle::test::exchange(port, getRequest(*shown, "")).empty());
        } else if (!c.download.empty()) {
            const auto bar = c.download.find('|');
            const std::string range =
                bar == std::string::npos ? "" : "Range: " + c.download.substr(bar + 1) + "\r\n";
            const std::string answer =
                quindle::test::exchange(port, getRequest(*shown, c.download.substr(0, bar), range));
            ASSERT_TRUE(answer.starts_with("HTTP/1.1 20")) << c.label << answer.substr(0, 60);
            if (range.empty()) {
                ASSERT_TRUE(waitUntil([&] { return shown->completedDownloads() == 1; })) << c.label;
            }
        }
        // A late count must not turn a partial download into a made share. Nothing marks
        // that no count is coming, so the main thread gets a window to take one in.
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        const QPointer<ShareSession> session = shown;
        c.closeWindow ? shown->close() : shown->cancel();
        EXPECT_FALSE(model.sharing()) << c.label;
        EXPECT_EQ(model.message(), c.message) << c.label;
        EXPECT_EQ(model.files(), files) << c.label;
        EXPECT_TRUE(addressIsDead()) << c.label;
        // The service is let go once control is back in the event loop; the next send starts anew.
        ASSERT_TRUE(waitUntil([&] { return !session; })) << c.label;
    }
    EXPECT_EQ(presented, 8);
}

// A download counts in its own row, changed in place: the window's rows are never made anew
// while a phone downloads.
TEST_F(LanShareTest, ADownloadChangesItsRowInPlace) {
    ASSERT_TRUE(startShare());
    const ShareItems& rows = shown->items();
    ASSERT_TRUE(waitUntil([&] { return !rows.index(2).data(ShareItems::SizePendingRole).toBool(); }));
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged),
        reset(&rows, &QAbstractItemModel::modelReset), inserted(&rows, &QAbstractItemModel::rowsInserted),
        removed(&rows, &QAbstractItemModel::rowsRemoved), layout(&rows, &QAbstractItemModel::layoutChanged);
    int done = 0;
    for (const auto& [row, path] :
         {std::pair{2, "files/2/%E7%9B%B8%E5%86%8C.zip"}, std::pair{0, "files/0/a.txt"}}) {
        ASSERT_TRUE(quindle::test::exchange(port, getRequest(*shown, path)).starts_with("HTTP/1.1 200"))
            << path;
        ASSERT_TRUE(waitUntil([&] { return shown->completedDownloads() == done + 1; })) << path;
        ++done;
        ASSERT_EQ(changed.size(), done) << path;
        const QList<QVariant> change = changed.last();
        EXPECT_EQ(change.at(0).toModelIndex().row(), row);
        EXPECT_EQ(change.at(1).toModelIndex().row(), row);
        EXPECT_EQ(change.at(2).value<QList<int>>(), QList<int>{ShareItems::DownloadsRole});
        EXPECT_EQ(rows.index(row).data(ShareItems::DownloadsRole).toInt(), 1);
    }
    EXPECT_EQ(reset.size() + inserted.size() + removed.size() + layout.size(), 0);
    shown->finish();
}

// 127.0.0.2 is this computer's own too, and no interface holds 192.0.2.1: binding there fails
// without a byte sent anywhere.
TEST_F(LanShareTest, MovingStartsTheNewServerFirstAndAFailedMoveLeavesTheShareAsItWas) {
    std::vector<SharedItem> items{*describeItem((share.root + "/a.txt").toStdString())};
    std::error_code error;
    auto session = ShareSession::start(items, "127.0.0.1", error);
    ASSERT_TRUE(session) << error.message();
    const QString first = session->address();
    int changes = 0;
    QObject::connect(session.get(), &ShareSession::addressChanged, [&] { ++changes; });

    EXPECT_FALSE(session->useAddress("192.0.2.1"));
    EXPECT_TRUE(session->isActive());
    EXPECT_EQ(session->address(), first) << "same address, same token";
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(quindle::test::exchange(portOf(*session), getRequest(*session, "files/0/a.txt"))
                    .ends_with("\r\n\r\nalpha"));

    ASSERT_TRUE(session->useAddress("127.0.0.2"));
    EXPECT_EQ(changes, 1);
    const QUrl moved(session->address());
    EXPECT_EQ(moved.host(), "127.0.0.2");
    EXPECT_FALSE(LoopbackClient(static_cast<std::uint16_t>(QUrl(first).port())).connected());
    session->finish();
}

TEST_F(LanShareTest, AServerThatCannotBindFailsWithItsDescription) {
    // A documentation address that no interface holds: binding fails, nothing is sent anywhere.
    address = "192.0.2.1";
    model.send();
    EXPECT_TRUE(waitUntil([&] { return !model.sharing(); }));
    EXPECT_EQ(model.message(),
              QStringLiteral("发送未完成：") +
                  QString::fromStdString(std::make_error_code(std::errc::address_not_available).message()));
    EXPECT_EQ(presented, 0);
    EXPECT_EQ(model.files(), files);
}

TEST_F(LanShareTest, WithoutANetworkOrWithAnItemThatIsNoFileTheServiceIsUnavailable) {
    address.reset();
    model.send();
    EXPECT_EQ(model.message(), unavailableMessage);
    EXPECT_FALSE(model.sharing());

    address = "127.0.0.1";
    const QString fifo = share.root + "/pipe";
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    model.add({QUrl::fromLocalFile(fifo)});
    ASSERT_EQ(model.files().size(), 4);
    model.send();
    EXPECT_EQ(model.message(), unavailableMessage);
    EXPECT_FALSE(model.sharing());
    EXPECT_EQ(presented, 0);
}

// A text from the list goes out as the very bytes given, as plain text, and its row in the share
// window shows its first line; fetching it whole counts as its download.
TEST_F(LanShareTest, ATextInTheListIsServedAsPlainTextWithItsExactBytes) {
    const QByteArray text = "\n  <b>第一行</b> 😀 \x1B[1m\r\nhttps://example.com/?a=1&b=2\n";
    model.addText(QString::fromUtf8(text));
    ASSERT_EQ(model.files().size(), 4);
    ASSERT_TRUE(startShare());
    const ShareItems& rows = shown->items();
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_TRUE(rows.data(rows.index(3), ShareItems::IsTextRole).toBool());
    EXPECT_EQ(rows.data(rows.index(3), ShareItems::NameRole).toString(), "<b>第一行</b> 😀  [1m");
    EXPECT_EQ(rows.downloadName(3), "文字1.txt");

    const std::string answer =
        quindle::test::exchange(port, getRequest(*shown, "files/3/%E6%96%87%E5%AD%971.txt"));
    const std::size_t bodyAt = answer.find("\r\n\r\n");
    ASSERT_NE(bodyAt, std::string::npos) << answer;
    const std::string head = answer.substr(0, bodyAt);
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
    EXPECT_NE(head.find("\r\nContent-Type: text/plain; charset=utf-8\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(text.size()) + "\r\n"), std::string::npos)
        << head;
    EXPECT_EQ(answer.substr(bodyAt + 4), text.toStdString());
    EXPECT_TRUE(waitUntil([&] { return shown->completedDownloads() == 1; }));
    shown->finish();
    EXPECT_EQ(model.message(), sharedMessage);
}
