/*
 * Tests the model behind the list of items to send: what adding, removing, pasting and choosing do
 * to the list and its message, and how a share starts, ends and lets its service go. The fixture
 * fills a temporary folder with files and links and gives the model two factories, one for a fake
 * sharing service and one for a fake open panel. A test calls the model, plays the system's side
 * by finishing the share or closing the panel, then reads the list, the message, the signals and
 * what the fakes recorded.
 */
#include "transfer/TransferModel.h"
#include "tests/support/PlatformTexts.h"
#include "transfer/LocalPath.h"
#include "transfer/TextItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

using namespace quindle;

namespace {

using test::platformQString;

const QString initialMessage = platformQString("transferInitial");
const QString sharingMessage = platformQString("shareStarted");
const QString unavailableMessage = platformQString("shareUnavailable");

// Stands in for the system's sharing service: records what it is asked and ends a share on command.
class FakeService : public SharingService {
public:
    bool allow = true;
    // One entry for each call, so comparing the whole list with a single expected entry also
    // proves that the call came exactly once.
    QList<QList<QUrl>> checked;
    QList<QList<QUrl>> performed;
    // Raised after the delegate call returns. If the model destroyed the service inside that call,
    // this write would hit freed memory and the address sanitizer would report it.
    int reports = 0;

    bool canPerform(const QList<QUrl>& items) override {
        checked.append(items);
        return allow;
    }
    void perform(const QList<QUrl>& items) override { performed.append(items); }

    // Like a real service, it goes on touching itself after telling its delegate.
    void finishShared() {
        // Needs an earlier perform(), because last() must not be called on an empty list. Without
        // a delegate nobody is told, yet the report is still counted.
        if (SharingServiceDelegate* d = delegate()) d->didShare(*this, performed.last());
        ++reports;
    }
    void finishFailed(const SharingError& error) {
        if (SharingServiceDelegate* d = delegate()) d->didFail(*this, performed.last(), error);
        ++reports;
    }
};

class FakePanel : public OpenPanel {
public:
    OpenPanelOptions options;
    Completion completion;

    // Only stores the request, so the panel stays open until the test calls close().
    void begin(const OpenPanelOptions& o, Completion c) override {
        options = o;
        completion = std::move(c);
    }
    void close(OpenPanelResponse response, const QList<QUrl>& urls) {
        // Takes the callback out before running it, so it is used once and whatever it captured is
        // released when the call ends.
        std::exchange(completion, {})(response, urls);
    }
};

class TransferModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running on a broken folder.
        ASSERT_TRUE(dir.isValid());
        // Expected entries are resolved paths, so the folder itself must be named without links.
        root = QFileInfo(dir.path()).canonicalFilePath();
        // a.txt exists both here and in nested, so a path that resolves to the wrong folder still
        // names a readable file and shows up as a wrong entry, not as an unreadable one.
        for (const char* name : {"a.txt", "b.txt", "c.txt", "nested/a.txt", "photos/1.jpg"})
            write(name);
        ASSERT_TRUE(QDir(root).mkpath("nested/inner"));
        link("a.txt", "link-a");
        link("photos", "link-photos");
        // Following this link and then going up one level leads to nested, while removing the dot
        // segments by text alone leads to root.
        link(root + "/nested/inner", "inner-link");
        // No gone.txt is ever written, so this link has no target.
        link("gone.txt", "dangling");
        model = makeModel();
    }

    // Builds a fresh model on the same fixture. The factories write to the fixture's members, so
    // the request count and the panels carry on from one model to the next.
    std::unique_ptr<TransferModel> makeModel() {
        return std::make_unique<TransferModel>(
            [this] {
                ++serviceRequests;
                // Allocated apart from its control block so that the sanitizer sees the moment it is freed.
                std::shared_ptr<FakeService> service(new FakeService);
                // Read when the model asks for a service, so a test has to set serviceAllows
                // before it calls send().
                service->allow = serviceAllows;
                lastService = service;
                return service;
            },
            [this] {
                auto panel = std::make_shared<FakePanel>();
                // The fixture shares ownership of the panel, so a test can still close it after
                // the model is gone.
                panels.push_back(panel);
                return panel;
            });
    }

    void write(const QString& name) {
        // Creates missing parent folders, which is how nested and photos come to exist.
        QDir(root).mkpath(QFileInfo(name).path());
        QFile file(root + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    void link(const QString& target, const QString& name) {
        // The target is stored as given, so a relative one is looked up from the link's own
        // folder, here root.
        ASSERT_TRUE(QFile::link(target, root + "/" + name));
    }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(root + "/" + name); }
    QList<QUrl> urls(std::initializer_list<const char*> names) const {
        QList<QUrl> list;
        for (const char* name : names)
            list.append(url(name));
        return list;
    }

    // The service of the share the model started; the model holds the only reference.
    FakeService* service() const { return lastService.lock().get(); }

    // Leaves the model in a running share of a.txt and b.txt. A failed assertion returns from this
    // helper only, not from the test that called it.
    void startShare() {
        model->add(urls({"a.txt", "b.txt"}));
        model->send();
        ASSERT_TRUE(model->sharing());
        ASSERT_NE(service(), nullptr);
    }

    // Declared before the model, so the folder is removed only after the model has been destroyed.
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<TransferModel> model;
    int serviceRequests = 0;
    bool serviceAllows = true;
    // Weak, so that it does not keep the service alive and expired() shows when the model has let
    // go.
    std::weak_ptr<FakeService> lastService;
    std::vector<std::shared_ptr<FakePanel>> panels;
};

TEST_F(TransferModelTest, StartsEmptyAndIdle) {
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_EQ(model->message(), initialMessage);
    EXPECT_FALSE(model->sharing());
}

TEST_F(TransferModelTest, AddChecksResolvesAndDeduplicates) {
    struct Row {
        const char* label;
        QList<QUrl> input;
        QList<QUrl> files;
        QString message;
    };
    // The message gives the size of the list unless this call met unreadable items; then it counts
    // only those. With a.txt, missing.txt and b.txt it reports 1, and the two readable files are
    // still added.
    const std::vector<Row> rows = {
        {"a file and a link to it are one entry", urls({"a.txt", "link-a"}), urls({"a.txt"}),
         "已选择 1 个项目，准备发送。"},
        {"dot segments are removed",
         {QUrl("file://" + root + "/photos/../b.txt"), QUrl("file://" + root + "/./b.txt")},
         urls({"b.txt"}),
         "已选择 1 个项目，准备发送。"},
        // The readability test follows the link (nested/a.txt), the entry is formed lexically first.
        {"dot segments go before links are resolved", urls({"inner-link/../a.txt"}), urls({"a.txt"}),
         "已选择 1 个项目，准备发送。"},
        // A missing path and a dangling link are unreadable for every user, root included.
        {"one of three unreadable", urls({"a.txt", "missing.txt", "b.txt"}), urls({"a.txt", "b.txt"}),
         "有 1 个项目无法读取，请重新选择。"},
        {"web address and dangling link count as unreadable",
         {QUrl("https://example.com/a.txt"), url("c.txt"), url("dangling")},
         urls({"c.txt"}),
         "有 2 个项目无法读取，请重新选择。"},
        {"readable folder accepted, also through a link", urls({"photos", "link-photos"}), urls({"photos"}),
         "已选择 1 个项目，准备发送。"},
        {"empty list", {}, {}, "已选择 0 个项目，准备发送。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A new model for each row, or entries from earlier rows would count in the list and its
        // message.
        model = makeModel();
        model->add(row.input);
        EXPECT_EQ(model->files(), row.files);
        EXPECT_EQ(model->message(), row.message);
    }
}

// A Latin-1 "caf\xE9.txt" and a UTF-8 "café.txt" beside it: two files, each kept and sent by
// its own bytes, where a path read through a QString would name neither (U+FFFD).
TEST_F(TransferModelTest, ANameThatIsNotUtf8IsKeptAndSentByItsBytes) {
    // The paths are put together as bytes, because a QString cannot carry the lone byte E9.
    const QByteArray folder = QFile::encodeName(root);
    const QByteArray latin1 = folder + "/caf\xE9.txt";
    ASSERT_TRUE(QFile(root + "/café.txt").open(QIODevice::WriteOnly));
    // O_EXCL makes this fail if the name already exists, so success proves that the Latin-1 and
    // the UTF-8 name are two different files.
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(::symlink("caf\xE9.txt", (folder + "/link-caf\xE9").constData()) == 0);

    // Three inputs give two entries: the last is a link to the Latin-1 file, so it resolves to the
    // first entry.
    model->add({fileUrl(latin1), url("café.txt"), fileUrl(folder + "/link-caf\xE9")});
    ASSERT_EQ(model->files().size(), 2);
    EXPECT_EQ(model->message(), "已选择 2 个项目，准备发送。");
    EXPECT_EQ(localPath(model->files()[0]), latin1);
    EXPECT_EQ(model->files()[1], url("café.txt"));
    // E9 is é in Latin-1, so both files read alike on screen although their bytes differ.
    EXPECT_EQ(readablePath(latin1), root + "/café.txt") << "shown as the download page shows it";

    model->send();
    ASSERT_TRUE(model->sharing()) << model->message().toStdString();
    ASSERT_NE(service(), nullptr);
    ASSERT_EQ(service()->performed.size(), 1);
    EXPECT_EQ(localPath(service()->performed[0][0]), latin1);
}

// Qt's own file dialog hands its choice over as a QString, "caf\uFFFD.txt": the name is found
// again in its folder, unless two names there read alike.
TEST_F(TransferModelTest, APathThroughQtsDecodingIsFoundAgainByItsBytes) {
    const QByteArray folder = QFile::encodeName(root);
    // Returns false when the file exists already or cannot be created.
    auto create = [](const QByteArray& path) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    };
    // The folder's own name is undecodable too, so the search has to restore each part of the path
    // and not just the last one.
    ASSERT_TRUE(::mkdir((folder + "/d\xE9j\xE0").constData(), 0755) == 0);
    const QByteArray single = folder + "/d\xE9j\xE0/caf\xE9.txt";
    ASSERT_TRUE(create(single));
    // Decoding turns E9, E0 and E9 into three replacement characters; the original bytes come back
    // from what the folders really contain.
    EXPECT_EQ(encodedPath(QFile::decodeName(single)), single);
    // A name that decodes cleanly is simply encoded again.
    EXPECT_EQ(encodedPath(root + "/a.txt"), folder + "/a.txt");

    ASSERT_TRUE(create(folder + "/na\xEFve.txt"));
    ASSERT_TRUE(create(folder + "/na\xEEve.txt"));
    const QString twoAlike = QFile::decodeName(folder + "/na\xEFve.txt");
    // EF and EE both decode to the same replacement character, so nothing tells the two files
    // apart. The path is then encoded as it stands, replacement character included, and names
    // neither of them.
    EXPECT_EQ(encodedPath(twoAlike), QFile::encodeName(twoAlike));
}

TEST_F(TransferModelTest, AddKeepsFirstOrderAndCountsWholeList) {
    model->add(urls({"a.txt", "b.txt"}));
    // Adds c.txt only. a.txt keeps its first place, and the message counts all 3 entries, not the
    // 1 that is new.
    model->add(urls({"c.txt", "a.txt"}));
    EXPECT_EQ(model->files(), urls({"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(model->message(), "已选择 3 个项目，准备发送。");

    // The link resolves to a.txt, which is already in the list.
    model->add(urls({"link-a"}));
    EXPECT_EQ(model->files(), urls({"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(model->message(), "已选择 3 个项目，准备发送。");

    // An empty addition still reports the size of the whole list, here 3.
    model->add({});
    EXPECT_EQ(model->message(), "已选择 3 个项目，准备发送。");
}

TEST_F(TransferModelTest, AddNotifiesOnlyWhatChanged) {
    QSignalSpy files(model.get(), &TransferModel::filesChanged);
    QSignalSpy message(model.get(), &TransferModel::messageChanged);

    model->add(urls({"a.txt", "b.txt"}));
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(message.count(), 1);

    // One item is unreadable and the other is already listed, so the message changes while the
    // list stays the same and filesChanged is not emitted.
    model->add(urls({"missing.txt", "link-a"}));
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(message.count(), 2);
    EXPECT_EQ(model->message(), "有 1 个项目无法读取，请重新选择。");
}

TEST_F(TransferModelTest, RemoveAndClearEditTheList) {
    model->add(urls({"a.txt", "b.txt", "c.txt"}));
    QSignalSpy files(model.get(), &TransferModel::filesChanged);
    QSignalSpy message(model.get(), &TransferModel::messageChanged);

    // The line above the list counts what is left, whatever it said before.
    model->removeFile(url("b.txt"));
    EXPECT_EQ(model->files(), urls({"a.txt", "c.txt"}));
    EXPECT_EQ(model->message(), "已选择 2 个项目，准备发送。");
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(message.count(), 1);

    // Removing an entry that is no longer there emits nothing.
    model->removeFile(url("b.txt"));
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(message.count(), 1);

    model->add(urls({"missing.txt"}));
    EXPECT_EQ(model->message(), "有 1 个项目无法读取，请重新选择。");
    // The count replaces the warning about the unreadable item.
    model->removeFile(url("c.txt"));
    EXPECT_EQ(model->message(), "已选择 1 个项目，准备发送。");

    // The last one gone: back to the first prompt.
    model->removeFile(url("a.txt"));
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_EQ(model->message(), initialMessage);

    model->add(urls({"a.txt", "b.txt"}));
    // Clearing has a message of its own, unlike removing the last entry, which brings back the
    // first prompt.
    model->clear();
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_EQ(model->message(), "已清空待发送列表。");
}

TEST_F(TransferModelTest, SendStartsOneShareWithTheListInOrder) {
    model->add(urls({"c.txt", "photos", "a.txt"}));
    QSignalSpy sharing(model.get(), &TransferModel::sharingChanged);

    model->send();
    // Ignored, because the first call has already started a share; the single service request
    // below shows it.
    model->send();

    EXPECT_EQ(serviceRequests, 1);
    ASSERT_NE(service(), nullptr);
    // The service is asked about exactly the list it is then given, in the order the items were
    // added.
    EXPECT_EQ(service()->checked, QList<QList<QUrl>>{urls({"c.txt", "photos", "a.txt"})});
    EXPECT_EQ(service()->performed, QList<QList<QUrl>>{urls({"c.txt", "photos", "a.txt"})});
    EXPECT_EQ(service()->delegate(), model.get());
    EXPECT_TRUE(model->sharing());
    EXPECT_EQ(sharing.count(), 1);
    EXPECT_EQ(model->message(), sharingMessage);
}

TEST_F(TransferModelTest, SendRefusesWithoutStarting) {
    // Empty list: nothing at all happens.
    model->send();
    EXPECT_EQ(serviceRequests, 0);
    EXPECT_EQ(model->message(), initialMessage);

    // One entry gone from disk blocks the whole list before any service is asked.
    model->add(urls({"a.txt", "b.txt"}));
    // The file was readable when it was added, so this shows that send() checks every entry on
    // disk again.
    ASSERT_TRUE(QFile::remove(root + "/b.txt"));
    model->send();
    EXPECT_EQ(serviceRequests, 0);
    EXPECT_EQ(model->message(), "文件已移动或无法读取，请移除后重新添加。");
    // The lost entry stays in the list until the user removes it.
    EXPECT_EQ(model->files(), urls({"a.txt", "b.txt"}));
    EXPECT_FALSE(model->sharing());

    // A service that declines the items.
    model->removeFile(url("b.txt"));
    serviceAllows = false;
    model->send();
    // This is the first request of the whole test, as the two refusals above never reached the
    // factory.
    EXPECT_EQ(serviceRequests, 1);
    EXPECT_EQ(model->message(), unavailableMessage);
    EXPECT_FALSE(model->sharing());
    // No event loop runs here, so posted events are delivered by hand; a release put off to one of
    // them has then happened.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(lastService.expired()) << "a declined service is not kept";

    // No service at all.
    TransferModel bare;
    bare.add(urls({"a.txt"}));
    bare.send();
    EXPECT_EQ(bare.message(), unavailableMessage);
    EXPECT_FALSE(bare.sharing());
}

TEST_F(TransferModelTest, AddDuringShareChangesNothing) {
    startShare();
    QSignalSpy files(model.get(), &TransferModel::filesChanged);
    QSignalSpy message(model.get(), &TransferModel::messageChanged);

    // The list is frozen while a share runs. Even the missing file goes unreported, so the sharing
    // message stays in place.
    model->add(urls({"c.txt", "missing.txt"}));

    EXPECT_EQ(model->files(), urls({"a.txt", "b.txt"}));
    EXPECT_EQ(model->message(), sharingMessage);
    EXPECT_EQ(files.count(), 0);
    EXPECT_EQ(message.count(), 0);
}

TEST_F(TransferModelTest, OutcomeOfShareSetsMessageAndEndsIt) {
    struct Row {
        const char* label;
        bool shared;
        SharingError error;
        QString message;
    };
    // Code 3072 means cancelled in either domain, and its description is not shown. Code 3071
    // counts as a failure, whose description follows the colon; an empty one leaves the message
    // ending there.
    const std::vector<Row> rows = {
        {"shared", true, {}, platformQString("shareEnded")},
        {"cancelled", false, {3072, "NSCocoaErrorDomain", "用户已取消"}, "已取消发送，文件仍保留在列表中。"},
        {"cancel code from another domain",
         false,
         {3072, "org.example.share", ""},
         "已取消发送，文件仍保留在列表中。"},
        {"failure with description",
         false,
         {-1009, "NSCocoaErrorDomain", "连接已中断"},
         "发送未完成：连接已中断"},
        {"failure without description", false, {3071, "NSCocoaErrorDomain", ""}, "发送未完成："},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        model = makeModel();
        startShare();
        QSignalSpy sharing(model.get(), &TransferModel::sharingChanged);
        // A plain pointer that holds only until the posted events are delivered below, so the
        // reports count has to be read before that.
        FakeService* running = service();

        row.shared ? running->finishShared() : running->finishFailed(row.error);

        EXPECT_FALSE(model->sharing());
        EXPECT_EQ(sharing.count(), 1);
        EXPECT_EQ(model->message(), row.message);
        EXPECT_EQ(model->files(), urls({"a.txt", "b.txt"}));
        EXPECT_FALSE(lastService.expired()) << "the service is still inside its own call";
        EXPECT_EQ(running->reports, 1);
        // The model drops the service in a posted event, not inside the outcome callback, so that
        // the service can finish its own call first.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(lastService.expired()) << "the service is let go after the outcome";

        // Idle again: the same list can be sent once more.
        model->send();
        EXPECT_TRUE(model->sharing());
        // This is a new service, so it has performed once although the list is going out for the
        // second time.
        EXPECT_EQ(service()->performed, QList<QList<QUrl>>{urls({"a.txt", "b.txt"})});
    }
}

TEST_F(TransferModelTest, LateAnswersAfterTheModelIsGoneGoNowhere) {
    startShare();
    // A panel can be opened during a share, which leaves two answers outstanding when the model
    // goes.
    model->choose();
    // Keeps the service alive past the model, which would otherwise release the last reference.
    std::shared_ptr<FakeService> kept = lastService.lock();
    model.reset();

    // The model must take itself off as delegate when it is destroyed, or the next call would
    // reach freed memory.
    EXPECT_EQ(kept->delegate(), nullptr);
    kept->finishShared();
    // A dangling model would be called here; the address sanitizer build reports it.
    panels[0]->close(OpenPanelResponse::ok, urls({"c.txt"}));
}

TEST_F(TransferModelTest, SourceWindowIsTheFocusedWindow) {
    FakeService any;
    EXPECT_EQ(model->sourceWindow(any, {}), nullptr);

    QWindow window;
    window.show();
    window.requestActivate();
    // Activation arrives through events, so the test waits for it before asking again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(model->sourceWindow(any, {}), &window);
}

TEST_F(TransferModelTest, ChooseAddsConfirmedItems) {
    model->choose();
    ASSERT_EQ(panels.size(), 1u);
    const OpenPanelOptions& options = panels[0]->options;
    EXPECT_TRUE(options.allowsMultipleSelection);
    EXPECT_TRUE(options.canChooseDirectories);
    EXPECT_TRUE(options.canChooseFiles);
    EXPECT_EQ(options.prompt, "添加");

    panels[0]->close(OpenPanelResponse::ok, urls({"photos", "link-a", "b.txt"}));
    // The panel's choice is treated as in add(): the link becomes a.txt and the order is kept.
    EXPECT_EQ(model->files(), urls({"photos", "a.txt", "b.txt"}));
    EXPECT_EQ(model->message(), "已选择 3 个项目，准备发送。");
}

TEST_F(TransferModelTest, ChooseCancelledOrDuringShareAddsNothing) {
    model->choose();
    // The URL is passed along with the cancel, so the test proves that the response decides and
    // not the list.
    panels.back()->close(OpenPanelResponse::cancel, urls({"a.txt"}));
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_EQ(model->message(), initialMessage);

    startShare();
    model->choose();
    // A panel confirmed while a share is running adds nothing.
    panels.back()->close(OpenPanelResponse::ok, urls({"c.txt"}));
    EXPECT_EQ(model->files(), urls({"a.txt", "b.txt"}));
    EXPECT_EQ(model->message(), sharingMessage);
}

} // namespace

// A text is an item of its own: kept byte for byte, shown by its first line, and sent with the
// files without being looked for on disk.
TEST_F(TransferModelTest, ATextJoinsTheListAsDataAndGoesWithTheFiles) {
    // 65536 one-byte characters, exactly the limit. The é in the row past the limit takes two
    // bytes in UTF-8 and makes it 65538, which is refused, not cut short.
    const QString longest(64 * 1024, QLatin1Char('x'));
    struct Row {
        const char* label;
        QString text;
        QString line; // empty: refused
        QString message;
    };
    // The shown line is the first one that is not blank, with its ends trimmed and control
    // characters turned into spaces: in the second row the tab goes, the escape character becomes
    // a space, and the markup stays as plain text.
    const std::vector<Row> rows = {
        {"first line", "第一行 😀\n第二行", "第一行 😀", "已选择 1 个项目，准备发送。"},
        {"blank lines and controls", "\n \r\n\t<b>a</b>\x1B[0m\r\nnext", "<b>a</b> [0m",
         "已选择 1 个项目，准备发送。"},
        {"at the limit", longest, longest, "已选择 1 个项目，准备发送。"},
        {"past the limit", longest + "é", "", "文字超过 64 KB，请存为文件后发送。"},
        {"blanks only", " \n\t", "", "剪贴板里没有文字或文件。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        model = makeModel();
        QSignalSpy changed(model.get(), &TransferModel::filesChanged);
        model->addText(row.text);
        EXPECT_EQ(model->message(), row.message);
        // A refused text leaves the list untouched and emits no filesChanged.
        if (row.line.isEmpty()) {
            EXPECT_TRUE(model->files().isEmpty());
            EXPECT_EQ(changed.count(), 0);
            continue;
        }
        ASSERT_EQ(model->files().size(), 1);
        const QUrl item = model->files().first();
        EXPECT_TRUE(model->isText(item));
        EXPECT_EQ(model->textLine(item), row.line);
        // The item carries the complete text, with the blank lines and control characters that the
        // shown line leaves out.
        EXPECT_EQ(textOf(item), row.text.toUtf8());
        // The same text again is the same item.
        model->addText(row.text);
        EXPECT_EQ(model->files().size(), 1);
        EXPECT_EQ(changed.count(), 1);
    }

    model = makeModel();
    model->add(urls({"a.txt"}));
    model->addText("hello");
    EXPECT_FALSE(model->isText(url("a.txt")));
    EXPECT_EQ(model->textLine(url("a.txt")), QString());
    // Taken before sending, so the service's record can be compared with exactly what the list
    // held, the text's URL included.
    const QList<QUrl> list = model->files();
    model->send();
    ASSERT_NE(service(), nullptr);
    EXPECT_EQ(service()->performed, QList<QList<QUrl>>{list});
    EXPECT_EQ(model->message(), sharingMessage);
    // Texts are ignored during a share just as files are.
    model->addText("later");
    EXPECT_EQ(model->files(), list);
}

// A paste or a drop brings its files when it carries any, else its text.
TEST_F(TransferModelTest, APasteAddsItsFilesElseItsText) {
    struct Row {
        const char* label;
        QList<QUrl> urls;
        QString text;
        QList<QUrl> files;
        QString message;
    };
    // Files win over text, so the pasted paths in the first row do not become a text item. A web
    // address is not a file, so that paste falls back to its text and does not report an
    // unreadable item.
    const std::vector<Row> rows = {
        {"files and the paths as text", urls({"a.txt", "b.txt"}), root + "/a.txt\n" + root + "/b.txt",
         urls({"a.txt", "b.txt"}), "已选择 2 个项目，准备发送。"},
        {"text alone", {}, "words", {textUrl("words")}, "已选择 1 个项目，准备发送。"},
        {"a web link with its text",
         {QUrl("https://example.com/")},
         "https://example.com/",
         {textUrl("https://example.com/")},
         "已选择 1 个项目，准备发送。"},
        {"nothing", {}, "", {}, "剪贴板里没有文字或文件。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        model = makeModel();
        model->addPasted(row.urls, row.text);
        EXPECT_EQ(model->files(), row.files);
        EXPECT_EQ(model->message(), row.message);
    }
}
