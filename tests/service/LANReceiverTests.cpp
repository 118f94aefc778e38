/*
 * Drives LANReceiver from start to stop over loopback sockets and checks what it publishes:
 * status, address, saved files, texts and rows for uploads under way. A test makes a receiver on a
 * folder inside its own temporary directory, starts it, waits for isRunning, and only then reads
 * the url, which carries the port and the token that requests need. Requests are raw HTTP text, so
 * a body can be sent in parts or left short on purpose. Results reach the receiver's properties
 * some time after the client has its answer, so the tests wait for a state before they assert on
 * it. Where nothing should happen, they first let a fixed time pass.
 */
#include "receiver/PortMemory.h"
#include "tests/service/ReceiverHarness.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/PlatformTexts.h"
#include "tests/support/ScratchFolder.h"
#include "upload/SysCalls.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

using namespace quindle;
using namespace std::chrono_literals;
using test::LoopbackClient;
using test::waitUntil;

namespace {

// GoogleTest builds a new Fixture for each test, so no folder, settings file or saved upload
// carries over from one test to the next. The temporary directory is removed with the fixture.
struct Fixture : ::testing::Test {
    QTemporaryDir temp;
    // Only the path is made here. The two levels below the temporary directory do not exist until
    // something creates them, which lets tests check whether start did.
    QString folder() const { return temp.filePath("Downloads/Quindle"); }
    // Binds to loopback unless told otherwise. Passing nullopt leaves the receiver without a fixed
    // address, so the test has to supply one through setAddressSource.
    std::unique_ptr<LANReceiver> make(std::optional<QString> bind = QStringLiteral("127.0.0.1")) {
        return std::make_unique<LANReceiver>(folder(), bind);
    }
};

// The path taken from the url includes the token, so this request is good only for the run that
// published that url.
std::string pageRequest(const QUrl& url) {
    return "GET " + test::pathOf(url) + " HTTP/1.1\r\nHost: " + test::authorityOf(url) + "\r\n\r\n";
}

} // namespace

TEST_F(Fixture, StartPublishesRunningAddressAndStatusInOrder) {
    auto receiver = make();
    std::vector<std::string> order;
    QObject::connect(receiver.get(), &LANReceiver::isRunningChanged, [&] { order.push_back("running"); });
    QObject::connect(receiver.get(), &LANReceiver::urlChanged, [&] { order.push_back("url"); });
    QObject::connect(receiver.get(), &LANReceiver::statusChanged, [&] { order.push_back("status"); });
    EXPECT_EQ(receiver->status(), test::platformQString("receiverInitial"));
    // The second start comes while the first is still being carried out. It must add nothing,
    // which the exact list of three signals below checks.
    receiver->start();
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    // Gives a repeated or late signal time to arrive; without it the comparison could pass before
    // a fourth entry came in.
    test::settle();
    EXPECT_EQ(order, (std::vector<std::string>{"running", "url", "status"}));
    EXPECT_EQ(receiver->status(), test::platformQString("receiverReady"));
    QString url = receiver->url().toString();
    // The port must be a real one, not 0, and the token is exactly 32 lowercase hex digits forming
    // the whole path.
    EXPECT_TRUE(url.contains(QRegularExpression("^http://127\\.0\\.0\\.1:[1-9][0-9]*/[0-9a-f]{32}/$")))
        << url.toStdString();
    EXPECT_TRUE(QDir(folder()).exists());
    EXPECT_NE(
        test::exchange(test::portOf(receiver->url()), pageRequest(receiver->url())).find("HTTP/1.1 200 OK"),
        std::string::npos);
}

TEST_F(Fixture, ANewRunAsksForThePortTheLastOneServedOnAndAHeldPortGetsAnother) {
    const QString settingsFile = temp.filePath("quindle.conf");
    // rememberPort is called before start, so the stored port is known when the receiver picks
    // one. The settings object has the receiver as its parent and is deleted along with it.
    auto remembering = [&] {
        auto receiver = make();
        rememberPort(*receiver, new QSettings(settingsFile, QSettings::IniFormat, receiver.get()));
        receiver->start();
        EXPECT_TRUE(waitUntil([&] { return receiver->isRunning(); })) << receiver->status().toStdString();
        return receiver;
    };
    // Opens the settings anew on every call, so it reads the present value and not one cached by
    // the test. A missing key gives 0, which can't equal a port in use.
    auto stored = [&] {
        return QSettings(settingsFile, QSettings::IniFormat).value("receiver/port").toInt();
    };

    auto first = remembering();
    const int port = first->url().port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(stored(), port);
    // Destroying the first receiver frees its port. If it were still alive, the second would be in
    // the third's position below and get a different one.
    first.reset();

    auto second = remembering();
    EXPECT_EQ(second->url().port(), port);

    // The second still holds the port: the third is given another, and that one is kept next.
    auto third = remembering();
    ASSERT_TRUE(third->isRunning());
    EXPECT_NE(third->url().port(), port);
    EXPECT_EQ(stored(), third->url().port());
    // Checks that the replacement port really serves the page, not merely that a different number
    // was published.
    EXPECT_NE(test::exchange(test::portOf(third->url()), pageRequest(third->url())).find("HTTP/1.1 200 OK"),
              std::string::npos);

    // A port given outright decides over the one remembered.
    const auto given = test::portOf(third->url());
    // The port was copied out beforehand because the url goes with the receiver. The third has to
    // be gone before the fourth can bind to that same port.
    third.reset();
    auto fourth = make();
    // The two settings name different ports, so the port checked at the end shows which of them
    // won.
    fourth->setPreferredPort(static_cast<std::uint16_t>(port));
    fourth->setPort(given);
    fourth->start();
    ASSERT_TRUE(waitUntil([&] { return fourth->isRunning(); })) << fourth->status().toStdString();
    EXPECT_EQ(fourth->url().port(), given);
}

// The receiver was never started here, yet stop must still publish the closed status and leave the
// url empty.
TEST_F(Fixture, StopWhenStoppedStillSaysTheAddressIsDead) {
    auto receiver = make();
    receiver->stop();
    ASSERT_TRUE(waitUntil([&] { return receiver->status() == "接收已关闭，原二维码已失效"; }));
    EXPECT_FALSE(receiver->isRunning());
    EXPECT_TRUE(receiver->url().isEmpty());
}

TEST_F(Fixture, NoAddressCreatesNoFolder) {
    auto receiver = make(std::nullopt);
    // With no bind address and a source that finds none, start has nothing to listen on. It has to
    // give up before it creates the download folder.
    receiver->setAddressSource([] { return std::nullopt; });
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->status() == "未找到局域网 IPv4，请连接 Wi-Fi 后重试"; }));
    EXPECT_FALSE(receiver->isRunning());
    EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(Fixture, UnbindableAddressFailsToStart) {
    auto receiver = make(QStringLiteral("192.0.2.1"));
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->status().startsWith("无法开启接收："); }));
    // The status must be longer than its fixed prefix, meaning that a reason for the failure
    // follows it.
    EXPECT_GT(receiver->status().size(), QString("无法开启接收：").size());
    EXPECT_FALSE(receiver->isRunning());
}

TEST_F(Fixture, StopAndStartMakesANewTokenAndKillsTheOldAddress) {
    auto receiver = make();
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    // Copied before stop, because a stopped receiver has an empty url.
    QUrl first = receiver->url();
    receiver->stop();
    ASSERT_TRUE(waitUntil([&] { return !receiver->isRunning(); }));
    EXPECT_EQ(receiver->status(), "接收已关闭，原二维码已失效");
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    QUrl second = receiver->url();
    // Compares paths rather than whole urls: the token is in the path, and a changed port alone
    // would not prove that a new token was made.
    EXPECT_NE(first.path(), second.path());
    // The old address reaches no listener, or one that refuses its token.
    std::string answer = test::exchange(test::portOf(first), pageRequest(first));
    // Looks for the absence of a 200, so both an empty answer and a refusal pass.
    EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos) << answer;
    EXPECT_NE(test::exchange(test::portOf(second), pageRequest(second)).find("HTTP/1.1 200 OK"),
              std::string::npos);
}

TEST_F(Fixture, FourUploadsUnderWayFillTheTableUntilOneEnds) {
    auto receiver = make();
    // The four holders send nothing after their first bytes. A long idle timeout keeps the
    // receiver from ending them while the table is being filled and watched.
    receiver->setIdleTimeout(20s);
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    QUrl url = receiver->url();
    // Announces 1000 bytes but sends the 4 of "held", so the upload stays unfinished and keeps its
    // connection.
    const std::string holding = "POST " + test::pathOf(url) +
                                "upload?name=held.bin HTTP/1.1\r\nHost: " + test::authorityOf(url) +
                                "\r\nContent-Length: 1000\r\n\r\nheld";
    auto table =
        test::fillConnectionTable(test::portOf(url), holding, pageRequest(url), [&](const test::FullTable&) {
            // Four files on disk show that all four uploads have begun. Hidden files must be
            // included, since temporary files have names starting with a dot.
            return QDir(folder()).entryList(QDir::Files | QDir::Hidden).size() == 4;
        });
    ASSERT_EQ(table.problem, "");
    EXPECT_TRUE(table.waiting->quietFor(300ms));
    // One ends: its place goes to the connection that waited for it.
    table.holders.front()->shutdownSend();
    // The half-closed upload is 996 bytes short, so it ends without an answer. Reading to the end
    // waits until the receiver has closed it.
    EXPECT_EQ(table.holders.front()->readAll(), "");
    EXPECT_TRUE(table.waiting->readAll().starts_with("HTTP/1.1 200 OK"));
}

namespace {

// Builds the head only. The length is a parameter of its own so that a test can promise more than
// it sends, and the name goes in as it is, so it must already be encoded.
std::string uploadRequest(const QUrl& url, const std::string& encodedName, std::size_t length) {
    return "POST " + test::pathOf(url) + "upload?name=" + encodedName +
           " HTTP/1.1\r\nHost: " + test::authorityOf(url) + "\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
}

// Sends a complete upload on its own connection and returns the whole answer. The length is the
// body's size in bytes.
std::string upload(const QUrl& url, const std::string& name, const std::string& body) {
    return test::exchange(test::portOf(url), uploadRequest(url, name, body.size()) + body);
}

// Hidden files are listed too, because a leftover temporary file would otherwise go unnoticed and
// an empty list would prove little.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST_F(Fixture, SavedFilesAreListedNewestFirstAtMostTwenty) {
    auto receiver = make();
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    // A view of the list is told of one row at the top per file, and of the oldest leaving.
    ReceivedFiles& model = *receiver->receivedFiles();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counted(&model, &ReceivedFiles::countChanged);
    // Twenty-one files are one more than the list holds, so exactly one has to leave. Uploading
    // them one after another fixes their order.
    for (int i = 1; i <= 21; ++i) {
        std::string name = "f" + std::to_string(i) + ".txt";
        ASSERT_NE(upload(receiver->url(), name, "body " + std::to_string(i)).find("201 Created"),
                  std::string::npos);
    }
    // The last answer alone does not show that the list is up to date, so wait for the status that
    // names the last file.
    ASSERT_TRUE(waitUntil([&] { return receiver->status() == "已收到：f21.txt"; }));
    ASSERT_EQ(receiver->received().size(), 20);
    EXPECT_TRUE(receiver->received().front().path.ends_with("/f21.txt"));
    EXPECT_TRUE(receiver->received().back().path.ends_with("/f2.txt"));
    // The last body is "body 21", which is 7 bytes.
    EXPECT_EQ(receiver->received().front().size, 7);
    EXPECT_EQ(receiver->received().front().peer, "127.0.0.1");

    ASSERT_EQ(inserted.size(), 21);
    // Arguments 1 and 2 of rowsInserted are the first and last row. Both being 0 means one row at
    // the top.
    for (const auto& insert : inserted) {
        EXPECT_EQ(insert.at(1).toInt(), 0);
        EXPECT_EQ(insert.at(2).toInt(), 0);
    }
    // The new row goes in before the oldest leaves: for a moment there are 21 rows, 0 to 20, and
    // row 20 is removed. Removing first would have reported row 19.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.front().at(1).toInt(), 20);
    EXPECT_EQ(removed.front().at(2).toInt(), 20);
    EXPECT_TRUE(reset.isEmpty());
    // The count grows to twenty and then holds.
    EXPECT_EQ(counted.size(), 20);
    ASSERT_EQ(model.rowCount(), 20);
    EXPECT_EQ(model.count(), 20);
    const QModelIndex newest = model.index(0);
    EXPECT_EQ(newest.data(ReceivedFiles::NameRole).toString(), "f21.txt");
    EXPECT_EQ(newest.data(ReceivedFiles::SizeRole).toString(), "7 字节");
    EXPECT_EQ(newest.data(ReceivedFiles::PeerRole).toString(), "127.0.0.1");
    // The time is the moment of saving, so only its shape can be checked.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                    .match(newest.data(ReceivedFiles::TimeRole).toString())
                    .hasMatch());
    EXPECT_EQ(newest.data(ReceivedFiles::UrlRole).toUrl(),
              QUrl::fromLocalFile(QString::fromStdString(receiver->received().front().path)));
    EXPECT_EQ(model.index(19).data(ReceivedFiles::NameRole).toString(), "f2.txt");
    // Kept across stop and start.
    receiver->stop();
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    EXPECT_EQ(receiver->received().size(), 20);
}

// Texts live in memory only: the last ten, newest first, whole, with the status saying one came.
TEST_F(Fixture, ReceivedTextsAreKeptNewestFirstAtMostTenAndNothingIsStored) {
    auto receiver = make();
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    QSignalSpy announced(receiver.get(), &LANReceiver::textReceived);
    const QUrl url = receiver->url();
    QStringList sent;
    for (int i = 1; i <= 11; ++i) {
        // The texts differ in length and hold a line break and multi-byte characters.
        // Content-Length below uses text.size(), which counts UTF-8 bytes, not characters.
        const std::string text =
            "第 " + std::to_string(i) + " 段\n" + std::string(static_cast<std::size_t>(i), 'x');
        // Prepending keeps the expected list newest first, like the receiver's, so the oldest is
        // the one cut off by mid.
        sent.prepend(QString::fromStdString(text));
        const std::string answer =
            test::exchange(test::portOf(url),
                           "POST " + test::pathOf(url) + "text HTTP/1.1\r\nHost: " + test::authorityOf(url) +
                               "\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text);
        ASSERT_NE(answer.find("201 Created"), std::string::npos) << answer;
    }
    ASSERT_TRUE(waitUntil([&] { return announced.size() == 11; }));
    EXPECT_EQ(receiver->texts(), sent.mid(0, LANReceiver::maxTexts));
    EXPECT_EQ(announced.last().first().toString(), sent.first());
    EXPECT_EQ(receiver->status(), "已收到文字");
    EXPECT_TRUE(receiver->received().isEmpty());
    EXPECT_EQ(entries(receiver->directory()), QStringList{});
}

TEST_F(Fixture, StopDuringAnUploadLeavesNoTrace) {
    auto receiver = make();
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    QUrl url = receiver->url();
    LoopbackClient client(test::portOf(url));
    ASSERT_TRUE(client.send(uploadRequest(url, "half.bin", 1000) + std::string(500, 'x')));
    // Stop must hit an upload that has begun. Without this wait it could come before the temporary
    // file exists, and the empty folder would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return entries(folder()).size() == 1; }))
        << "the temporary file should exist";
    EXPECT_TRUE(entries(folder()).front().startsWith(".quindle-upload-"));
    receiver->stop();
    // The client is cut off without any response.
    EXPECT_EQ(client.readAll(), "");
    test::settle();
    EXPECT_TRUE(entries(folder()).isEmpty()) << entries(folder()).join(",").toStdString();
    EXPECT_TRUE(receiver->received().isEmpty());
    EXPECT_EQ(receiver->status(), "接收已关闭，原二维码已失效");
}

// The move is asked for by the link that stores the file, so it runs on the work queue after
// the file has its name and before its answer is out: the upload ends under a stopped listener.
// The file is synced and named off the work queue, so its report may come after the move.
TEST_F(Fixture, AFileStoredJustBeforeAMoveIsStillListed) {
    auto receiver = make(std::nullopt);
    receiver->setAddressSource([] { return std::optional<std::string>("127.0.0.1"); });
    // Both addresses are loopback, so the move needs no second interface.
    receiver->setCandidateSource([] {
        return std::vector<LocalAddress>{{"127.0.0.1", "lo"}, {"127.0.0.2", "lo"}};
    });
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    const QUrl url = receiver->url();

    SysCalls calls = SysCalls::real();
    std::atomic<bool> moved = false;
    // The real link is copied into the lambda before calls.link is replaced. Calling through
    // calls.link instead would make the wrapper call itself.
    calls.link = [&, real = calls.link](const char* from, const char* to) {
        const int result = real(from, to);
        // Only the first link that succeeds asks for the move. The flag is atomic because the link
        // can run on another thread than the test.
        if (result == 0 && !moved.exchange(true)) {
            receiver->useAddress(QStringLiteral("127.0.0.2"));
        }
        return result;
    };
    SysCallsOverride scripted(calls);
    // The answer is ignored, since the move may close the connection before it gets out.
    upload(url, "late.txt", "stored");
    // isRunning was already true on the old address, so the host must be checked as well to know
    // that the move is complete.
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning() && receiver->url().host() == "127.0.0.2"; }));
    ASSERT_TRUE(moved);
    ASSERT_TRUE(waitUntil([&] { return !receiver->received().isEmpty(); }));
    ASSERT_EQ(receiver->received().size(), 1);
    EXPECT_TRUE(receiver->received().front().path.ends_with("/late.txt"));
    EXPECT_TRUE(QFile::exists(folder() + "/late.txt"));
    receiver->stop();
}

TEST_F(Fixture, DiskFailureBecomesTheStatusUntilTheNextSavedFile) {
    auto receiver = make();
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    QUrl url = receiver->url();
    // The folder disappears under the running service: the temporary file cannot be made.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    std::string answer = upload(url, "a.txt", "abc");
    EXPECT_NE(answer.find("500 Internal Server Error"), std::string::npos) << answer;
    ASSERT_TRUE(
        waitUntil([&] { return receiver->status() == "无法创建文件，请检查下载文件夹权限或剩余空间"; }));
    EXPECT_TRUE(receiver->isRunning());
    // Refusals leave the status alone: from here on, the one change is the next saved file.
    QStringList statuses;
    // Connected only after the failure status has arrived, so the list starts empty and must end
    // with one entry.
    QObject::connect(receiver.get(), &LANReceiver::statusChanged,
                     [&] { statuses.append(receiver->status()); });
    EXPECT_NE(upload(url, ".hidden", "abc").find("400 Bad Request"), std::string::npos);
    // The test puts the folder back itself so that the next upload can be stored.
    ASSERT_TRUE(QDir().mkpath(folder()));
    EXPECT_NE(upload(url, "b.txt", "abc").find("201 Created"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return receiver->status() == "已收到：b.txt"; }));
    EXPECT_EQ(statuses, QStringList{"已收到：b.txt"});
}

TEST_F(Fixture, UploadsInFlightAreRowsUntilTheyEnd) {
    auto receiver = make();
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    QUrl url = receiver->url();
    int changes = 0;
    QObject::connect(receiver.get(), &LANReceiver::uploadsChanged, [&] { ++changes; });
    const auto watched = std::chrono::steady_clock::now();
    // Returns a copy, or nullopt if no upload has that name. Callers that dereference the result
    // at once depend on the upload still being under way.
    auto rowOf = [&](const std::string& name) -> std::optional<UploadProgress> {
        for (const auto& upload : receiver->uploads())
            if (upload.name == name) return upload;
        return std::nullopt;
    };

    // Two clients pause mid-body: one finishes, the other resets.
    LoopbackClient finishing(test::portOf(url)), resetting(test::portOf(url));
    // Sends each small part right away instead of letting TCP hold it back to join it with later
    // data.
    finishing.setNoDelay();
    // The photo's 4000 bytes go out as 1000, 2000 and 1000, giving stops at 1000 and at 3000,
    // which is 0.75 of the whole.
    ASSERT_TRUE(finishing.send(uploadRequest(url, "photo.jpg", 4000) + std::string(1000, 'a')));
    ASSERT_TRUE(resetting.send(uploadRequest(url, "clip.mov", 10000) + std::string(2500, 'b')));
    ASSERT_TRUE(waitUntil([&] { return receiver->uploads().size() == 2; }));
    auto photo = rowOf("photo.jpg");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->peer, "127.0.0.1");
    EXPECT_EQ(photo->size, 4000);
    ASSERT_TRUE(waitUntil([&] { return rowOf("photo.jpg")->written == 1000; }));
    ASSERT_TRUE(waitUntil([&] { return rowOf("clip.mov")->written == 2500; }));
    EXPECT_EQ(receiver->uploadRows()->rowCount(), 2);

    // More of the body moves the row on, and the rate shows what came in the last second.
    ASSERT_TRUE(finishing.send(std::string(2000, 'a')));
    ASSERT_TRUE(waitUntil([&] { return rowOf("photo.jpg")->written == 3000; }));
    ASSERT_TRUE(waitUntil([&] { return rowOf("photo.jpg")->bytesPerSecond > 0; }));
    // The window's row follows within its display interval.
    const UploadRowModel& rows = *receiver->uploadRows();
    // Without a matching row this gives an invalid QVariant, which equals no expected text, so a
    // wait on it simply goes on.
    auto shown = [&](int role) {
        for (int at = 0; at < rows.rowCount(); ++at)
            if (rows.index(at).data(UploadRowModel::NameRole) == "photo.jpg")
                return rows.index(at).data(role);
        return QVariant();
    };
    ASSERT_TRUE(waitUntil([&] { return shown(UploadRowModel::AmountRole) == "3 KB / 4 KB"; }));
    EXPECT_DOUBLE_EQ(shown(UploadRowModel::ProgressRole).toDouble(), 0.75);
    EXPECT_EQ(shown(UploadRowModel::PeerRole).toString(), "127.0.0.1");
    EXPECT_TRUE(shown(UploadRowModel::SpeedRole).toString().endsWith("/s"));

    // A paused upload's rate falls to nothing, and then nothing more is posted to the window.
    ASSERT_TRUE(waitUntil([&] { return rowOf("photo.jpg")->bytesPerSecond == 0; }));
    // Lets changes still on their way arrive before the count is taken. The 500 ms after it would
    // hold about five samples, and none may signal a change.
    test::settle(std::chrono::milliseconds(300));
    const int quiet = changes;
    test::settle(std::chrono::milliseconds(500));
    EXPECT_EQ(changes, quiet);
    // Never more often than the sampling: samples come at least 100 ms apart, the first 100 ms
    // after the first connection asked for one.
    const auto elapsed = std::chrono::steady_clock::now() - watched;
    // Dividing two durations gives a whole number, rounded down: 2350 ms would allow at most 23
    // changes.
    EXPECT_LE(changes, elapsed / std::chrono::milliseconds(100))
        << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms";

    resetting.reset();
    ASSERT_TRUE(waitUntil([&] { return receiver->uploads().size() == 1; }));
    EXPECT_TRUE(rowOf("photo.jpg"));
    ASSERT_TRUE(finishing.send(std::string(1000, 'a')));
    ASSERT_TRUE(waitUntil([&] { return receiver->uploads().empty(); }));
    ASSERT_TRUE(waitUntil([&] { return receiver->status() == "已收到：photo.jpg"; }));
    EXPECT_EQ(receiver->received().size(), 1);

    // A refusal and a page load never make a row; a stop clears one that was cut off.
    EXPECT_NE(upload(url, ".hidden", "abc").find("400 Bad Request"), std::string::npos);
    LoopbackClient cut(test::portOf(url));
    ASSERT_TRUE(cut.send(uploadRequest(url, "cut.bin", 100) + std::string(10, 'c')));
    ASSERT_TRUE(waitUntil([&] { return receiver->uploads().size() == 1; }));
    receiver->stop();
    ASSERT_TRUE(waitUntil([&] { return receiver->uploads().empty(); }));
    // The saved photo's row may still be out its few seconds; nothing is left to cut off.
    EXPECT_EQ(receiver->uploadRows()->count(), 0);
    // rowCount includes saved rows while count does not. If the photo's row has already gone the
    // loop has nothing to check, and otherwise that row must be marked as saved.
    for (int at = 0; at < rows.rowCount(); ++at)
        EXPECT_TRUE(rows.index(at).data(UploadRowModel::SavedRole).toBool())
            << rows.index(at).data(UploadRowModel::NameRole).toString().toStdString();
}

// Two phones' uploads of one name: each row learns the name its own file was stored under, the
// row still there when the file is told, and stays a moment in place before it goes.
TEST_F(Fixture, TwoUploadsOfOneNameShowTheNamesTheirFilesWereStoredUnder) {
    auto receiver = make();
    receiver->start();
    ASSERT_TRUE(waitUntil([&] { return receiver->isRunning(); }));
    const QUrl url = receiver->url();
    UploadRowModel& rows = *receiver->uploadRows();
    // With no interval, every sample shows at once. The linger of 1.5 s leaves time to check the
    // saved rows, yet ends well within the 5 s wait at the end.
    rows.setNumberInterval(0ms);
    rows.setSavedLinger(1500ms);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    auto at = [&](int row, int role) { return rows.index(row).data(role); };

    LoopbackClient first(test::portOf(url)), second(test::portOf(url));
    ASSERT_TRUE(first.send(uploadRequest(url, "photo.jpg", 4000) + std::string(1000, 'a')));
    // The first row must be there before the second upload begins. This fixes the first upload as
    // row 0 and the second as row 1 for all that follows.
    ASSERT_TRUE(waitUntil(
        [&] { return rows.rowCount() == 1 && at(0, UploadRowModel::AmountRole) == "1 KB / 4 KB"; }));
    ASSERT_TRUE(second.send(uploadRequest(url, "photo.jpg", 4000) + std::string(1000, 'b')));
    ASSERT_TRUE(waitUntil(
        [&] { return rows.rowCount() == 2 && at(1, UploadRowModel::AmountRole) == "1 KB / 4 KB"; }));
    EXPECT_EQ(at(0, UploadRowModel::NameRole), "photo.jpg");
    EXPECT_EQ(at(1, UploadRowModel::NameRole), "photo.jpg");

    // The second ends first and takes the name; the first gets the next one.
    ASSERT_TRUE(second.send(std::string(3000, 'b')));
    EXPECT_NE(second.readAll().find("201 Created"), std::string::npos);
    // The client can have its answer before the row is marked, so the row needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return at(1, UploadRowModel::SavedRole).toBool(); }));
    EXPECT_EQ(at(1, UploadRowModel::NameRole), "photo.jpg");
    EXPECT_FALSE(at(0, UploadRowModel::SavedRole).toBool());
    ASSERT_TRUE(first.send(std::string(3000, 'a')));
    EXPECT_NE(first.readAll().find("201 Created"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return at(0, UploadRowModel::SavedRole).toBool(); }));
    // photo.jpg is already taken by the second upload, so the first is stored under the next free
    // name and its row must follow.
    EXPECT_EQ(at(0, UploadRowModel::NameRole), "photo (2).jpg");
    EXPECT_EQ(at(0, UploadRowModel::DescriptionRole), "已保存为 photo (2).jpg，来自 127.0.0.1");
    EXPECT_EQ(at(1, UploadRowModel::NameRole), "photo.jpg");
    // Each file is the one its own row's bytes made.
    EXPECT_EQ(test::contents((folder() + "/photo (2).jpg").toStdString()), std::string(4000, 'a'));
    // The bodies are all 'a' and all 'b', so swapped or mixed files would show here even with the
    // right names.
    EXPECT_EQ(test::contents((folder() + "/photo.jpg").toStdString()), std::string(4000, 'b'));
    EXPECT_EQ(rows.count(), 0);

    ASSERT_TRUE(waitUntil([&] { return rows.rowCount() == 0; }, 5s));
    // Neither row went and came back between its last sample and its file.
    EXPECT_EQ(inserted.size(), 2);
}
