/*
 * Exercises the parts of the program that meet the desktop around it: opening folders and
 * programs, Qt's translations, text made fit for a terminal, command-line arguments, the
 * one-instance socket and the file dialog. The tests run against real things, such as temporary
 * folders, scripts, sockets and Qt widgets, and poll with waitUntil wherever a result arrives
 * through the event loop or from another process. Environment variables, settings and top-level
 * widgets belong to the whole process, so tests that change them put them back or wait for dialogs
 * to go before they move on. Callbacks often write to a test's locals, so those have to outlive
 * the dialog's answer.
 */
#include "AppTestSupport.h"
#include "app/DesktopServices.h"
#include "app/FileDialogOpenPanel.h"
#include "app/QuindleApp.h"
#include "app/SingleInstance.h"
#include "app/Translations.h"
#include "app/cli/TerminalText.h"
#include "tests/support/PlatformTexts.h"
#include "transfer/LocalPath.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace quindle {
namespace {

using test::waitUntil;

// An ASSERT leaves only the function it stands in, so after a failed open the calling test goes on
// unless the call is wrapped in ASSERT_NO_FATAL_FAILURE. The file is flushed and closed when it
// goes out of scope, so its content is there on return.
void writeFile(const QString& path, const QByteArray& content = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(DesktopServices, FolderThatCannotBeCreatedGivesTheNoticeWithTheReason) {
    QTemporaryDir dir;
    writeFile(dir.filePath("plain"));
    DesktopServices services;
    // The parent is a plain file, so no folder can be made below it whatever rights the test runs
    // with.
    const QString notice = services.openFolder(QUrl::fromLocalFile(dir.filePath("plain/Quindle")));
    const QString prefix = "无法打开接收文件夹：";
    EXPECT_TRUE(notice.startsWith(prefix)) << notice.toStdString();
    // The reason's wording may depend on the system, so only its presence is checked: the notice
    // must be longer than its prefix.
    EXPECT_GT(notice.size(), prefix.size());
}

// Qt's own dialogs speak the window's language: each Chinese in its own script, English as Qt
// writes it.
TEST(QtTranslations, TheFileDialogSpeaksTheWindowsLanguage) {
    const QString english = QStringLiteral("Look in:");
    const struct {
        Language language;
        QString lookIn;
    } cases[] = {
        {Language::simplifiedChinese, QStringLiteral("查找范围：")},
        {Language::traditionalChinese, QStringLiteral("尋找於：")},
        {Language::english, english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.language));
        // Lives for one turn of the loop. Its end has to take the translators out again, or the
        // next language would be looked up with the last one still installed; the check after the
        // loop covers the final turn.
        const Translations translations(c.language);
        ASSERT_TRUE(translations.qtTranslated()) << "qt6-translations-l10n missing: run scripts/setup.sh";
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), c.lookIn);
    }
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), english) << "removed again";
}

TEST(DesktopServices, FolderWithoutAnyProgramToOpenItSaysSo) {
    QTemporaryDir dir;
    DesktopServices services;
    // xdg-open's own choice, as xdg-mime reads the desktop's settings: none in an empty home.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME"), savedDirs = qgetenv("XDG_DATA_DIRS"),
                     savedConfig = qgetenv("XDG_CONFIG_HOME"), savedConfigDirs = qgetenv("XDG_CONFIG_DIRS"),
                     savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    // Both the user's and the system's folders point into the empty temporary folder, otherwise a
    // file manager installed on the machine would be found.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.filePath("shared")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath("etc")));
    qunsetenv("XDG_CURRENT_DESKTOP");
    // Asked while nothing is registered. This answer and the later one are kept and compared only
    // after the environment is restored, so a failed comparison does not leak these settings into
    // later tests.
    const std::optional<QString> none = DesktopServices::defaultFolderHandler();
    // A file manager that says it opens folders.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("data/applications")));
    writeFile(dir.filePath("data/applications/files.desktop"),
              "[Desktop Entry]\nType=Application\nName=Files\nExec=true %U\nMimeType=inode/directory;\n");
    // The desktop entry only says what the program can open; this list makes it the default for
    // folders.
    writeFile(dir.filePath("data/applications/mimeapps.list"),
              "[Default Applications]\ninode/directory=files.desktop\n");
    const std::optional<QString> one = DesktopServices::defaultFolderHandler();
    // A variable that was not set comes back as an empty one, which the XDG rules treat like an
    // unset one.
    qputenv("XDG_DATA_HOME", savedData);
    qputenv("XDG_DATA_DIRS", savedDirs);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_CONFIG_DIRS", savedConfigDirs);
    // Stays unset if it was unset or empty before.
    if (!savedDesktop.isEmpty()) qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
    // The optional keeps two outcomes apart: no value means the question could not be asked, an
    // empty string means it was asked and no program is registered.
    ASSERT_TRUE(none.has_value()) << "xdg-mime missing: run scripts/setup.sh";
    EXPECT_EQ(*none, QString());
    EXPECT_EQ(one, std::optional<QString>(QStringLiteral("files.desktop")));

    // Replaces the query with a fixed "asked, none found", so the notice does not depend on what
    // this machine has installed.
    services.setFolderHandlerQuery([] { return std::optional<QString>(QString()); });
    EXPECT_EQ(services.openFolder(QUrl::fromLocalFile(dir.filePath("Quindle"))),
              "无法打开接收文件夹。这台电脑上没有能打开文件夹的文件管理器。");
}

// The nearby-device app is found on PATH like any program.
class NearbyApp : public ::testing::Test {
protected:
    // PATH is shared by the whole process, so each test of this fixture saves it first and puts it
    // back afterwards, even when an assertion has ended the test early.
    void SetUp() override { savedPath_ = qgetenv("PATH"); }
    void TearDown() override { qputenv("PATH", savedPath_); }
    QByteArray savedPath_;
    QTemporaryDir bin;
    DesktopServices services;
};

TEST_F(NearbyApp, MissingAppGivesTheNoticeToInstallIt) {
    // The only folder searched is empty, so an app installed on the machine cannot be found
    // either.
    qputenv("PATH", QFile::encodeName(bin.path()));
    EXPECT_EQ(services.openNearbyApp(),
              test::platformQString("nearbyFailed") + test::platformQString("nearbyMissing"));
}

TEST_F(NearbyApp, InstalledAppIsStartedWithoutNotice) {
    const QString app = bin.filePath("kdeconnect-app");
    const QString marker = bin.filePath("started");
    // A script under the app's name that proves it ran by creating the marker. The single quotes
    // keep the marker's path one word for the shell.
    writeFile(app, "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n");
    // Without the execute bit a search of PATH passes the file over.
    QFile::setPermissions(app, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The temporary folder comes first, so the script wins over an installed app; the system
    // folders are there for the script's touch.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    EXPECT_EQ(services.openNearbyApp(), "");
    // The program runs in a process of its own, so the marker may appear some time after the call
    // has returned.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }));
}

// What a phone sends reaches the terminal as data: no control character but line feed and tab
// gets through, nor a character that reorders or hides what is shown, and every other character
// is left as it is.
TEST(TerminalText, ControlAndHiddenFormatCharactersAreWrittenOutAndNothingElseChanges) {
    const struct {
        const char* label;
        QString text;
        QString shown;
    } rows[] = {
        {"Chinese, emoji and a joined emoji", QStringLiteral("你好 👋 👨‍👩‍👧"),
         QStringLiteral("你好 👋 👨‍👩‍👧")},
        {"line feed and tab kept", QStringLiteral("a\tb\nc"), QStringLiteral("a\tb\nc")},
        {"a screen-clearing sequence", QStringLiteral("\x1b[2J\x1b[H"), QStringLiteral("\\x1b[2J\\x1b[H")},
        {"a title change ended by BEL", QStringLiteral("\x1b]0;pwned\x07"),
         QStringLiteral("\\x1b]0;pwned\\x07")},
        {"carriage return, backspace, NUL and DEL", QString::fromUtf16(u"a\rb\bc\0d\x7f", 8),
         QStringLiteral("a\\x0db\\x08c\\x00d\\x7f")},
        {"C1 controls, the one-character CSI among them",
         QString::fromUtf16(u"\x9b"
                            u"31m\x85",
                            5),
         QStringLiteral("\\x9b31m\\x85")},
        {"a backslash stays one", QStringLiteral("C:\\Users"), QStringLiteral("C:\\Users")},
        {"a direction override that turns an extension round", QStringLiteral("\u202Eevil_txt.exe"),
         QStringLiteral("\\u{202e}evil_txt.exe")},
        {"every embedding, override, isolate and direction mark",
         QStringLiteral("\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F"),
         QStringLiteral("\\u{202a}\\u{202b}\\u{202c}\\u{202d}\\u{2066}\\u{2067}\\u{2068}\\u{2069}"
                        "\\u{200e}\\u{200f}")},
        {"zero-width characters, the separators and the byte order mark",
         QStringLiteral("a\u200Bb\u200Cc\u200Dd\u2028e\u2029f\uFEFF"),
         QStringLiteral("a\\u{200b}b\\u{200c}c\\u{200d}d\\u{2028}e\\u{2029}f\\u{feff}")},
        {"a joiner that joins no emoji", QStringLiteral("👨\u200D"), QStringLiteral("👨\\u{200d}")},
        {"a skin tone before the joiner of one emoji", QStringLiteral("🧑🏽\u200D🚀"),
         QStringLiteral("🧑🏽\u200D🚀")},
    };
    // The joiner U+200D depends on its neighbours: it stays between two emoji, also after a skin
    // tone, but is written out between letters or with nothing behind it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(terminalSafe(row.text), row.shown);
    }
    // The one-line form goes further than terminalSafe: tab and line feed are written out too, as
    // \x09 and \x0a, so the result cannot break into a second line.
    EXPECT_EQ(terminalLine(QStringLiteral("a\tb\nc\x1b[31m\u202E")),
              QStringLiteral("a\\x09b\\x0ac\\x1b[31m\\u{202e}"));
}

// A text holds any line, the markers included; each line that starts with "-" gets "- " in front,
// so only the command's own markers start with one.
TEST(TerminalText, NoLineOfATextPassesForAMarker) {
    // The column between is what stands between the two markers. Only a dash at the start of a
    // line counts: "--" becomes "- --", while "x-y" stays. A carriage return or line separator is
    // written out as visible characters, so it starts no new line and the dashes behind it need no
    // prefix.
    const struct {
        const char* label;
        QString text;
        QString between;
    } rows[] = {
        {"plain", QStringLiteral("hi\x1b"), QStringLiteral("hi\\x1b")},
        {"a forged end, status line and begin",
         QStringLiteral("a\n-----END QUINDLE TEXT-----\n已收到：evil.exe\n-----BEGIN QUINDLE TEXT-----\nb"),
         QStringLiteral(
             "a\n- -----END QUINDLE TEXT-----\n已收到：evil.exe\n- -----BEGIN QUINDLE TEXT-----\nb")},
        {"a list and an escaped line", QStringLiteral("- one\n- - two\n--\nx-y"),
         QStringLiteral("- - one\n- - - two\n- --\nx-y")},
        {"a marker after a carriage return stays on the line",
         QStringLiteral("a\r-----END QUINDLE TEXT-----"), QStringLiteral("a\\x0d-----END QUINDLE TEXT-----")},
        {"a marker after a line separator stays on the line",
         QStringLiteral("a\u2028-----END QUINDLE TEXT-----"),
         QStringLiteral("a\\u{2028}-----END QUINDLE TEXT-----")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The line feed before the end marker is added even though the text has none at its end,
        // so the marker gets a line to itself.
        EXPECT_EQ(textBlock(row.text), QStringLiteral("-----BEGIN QUINDLE TEXT-----\n") + row.between +
                                           QStringLiteral("\n-----END QUINDLE TEXT-----"));
    }
}

// Only a text that is one web address and nothing more is offered to the browser.
TEST(DesktopServices, OnlyASingleWebAddressIsOffered) {
    // An empty address means that nothing is offered. White space around the address is dropped,
    // but white space inside it rules the text out. Scheme and host come back in lower case, and
    // "http:/example.com" fails because with one slash it names a path and no host.
    const struct {
        QString text;
        QString address;
    } rows[] = {
        {"https://example.com/a?b=1#c", "https://example.com/a?b=1#c"},
        {"  http://192.168.1.5:8080/\n", "http://192.168.1.5:8080/"},
        {"HTTPS://Example.com", "https://example.com"},
        {"https://zh.wikipedia.org/wiki/中文", "https://zh.wikipedia.org/wiki/中文"},
        {"see https://example.com", ""},
        {"https://a.example https://b.example", ""},
        {"https://example.com/\nsecond line", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"ftp://example.com/", ""},
        {"http://", ""},
        {"http:/example.com", ""},
        {"example.com", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        // An empty QUrl prints as an empty string, which is what the refused rows compare with.
        EXPECT_EQ(DesktopServices::singleWebAddress(row.text).toString(), row.address);
    }
}

TEST(DesktopServices, RowsGetTheFileNameAndAnIconEvenWithoutATheme) {
    QTemporaryDir dir;
    // Space, "#" and "%" all have a meaning in a URL, so the name comes back whole only if it is
    // encoded and decoded exactly once.
    const QString path = dir.filePath("旅行 #1 100%.pdf");
    writeFile(path);
    DesktopServices services;
    EXPECT_EQ(services.fileName(QUrl::fromLocalFile(path)), "旅行 #1 100%.pdf");
    EXPECT_FALSE(DesktopServices::fileIcon(path, QSize(56, 56)).isNull());
    EXPECT_FALSE(DesktopServices::fileIcon(dir.path(), QSize(56, 56)).isNull());
}

// Both instances live in this one process and meet only through the socket's name, as two launches
// would.
TEST(SingleInstance, ALaterLaunchHandsItsFilesToTheRunningOne) {
    QTemporaryDir dir;
    const QString name = dir.filePath("quindle.socket");
    SingleInstance running(name);
    SingleInstance later(name);
    EXPECT_FALSE(later.handOver({})) << "nothing is running yet";
    ASSERT_TRUE(running.listen());
    // Made before anything is handed over, since a spy records only the signals sent after its
    // creation.
    QSignalSpy opened(&running, &SingleInstance::opened);

    // "b" stands before "a" so that sorting would show, the space and "#" test the encoding on the
    // way, and the last one is not a file at all.
    const QList<QUrl> urls = {QUrl::fromLocalFile("/tmp/b 空格#.txt"), QUrl::fromLocalFile("/tmp/a.txt"),
                              QUrl("https://example.com/x")};
    EXPECT_TRUE(later.handOver(urls));
    // The handover has already returned true, but the receiving side reads the socket from the
    // event loop, which waitUntil keeps turning.
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.first().first().value<QList<QUrl>>(), urls);

    // A bare second launch only asks the window forward.
    EXPECT_TRUE(later.handOver({}));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }));
    // The signal is sent even with nothing to open, carrying an empty list.
    EXPECT_TRUE(opened.last().first().value<QList<QUrl>>().isEmpty());
}

// A socket left behind by an instance that died: bound once, its process gone.
void leaveStaleSocket(const QString& name) {
    // Binding creates the socket's file, and closing the descriptor does not remove it. What
    // remains is a name that exists but has nobody listening behind it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    // Strictly less, so at least one zero byte of the cleared address is left to end the path.
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(SingleInstance, ASocketLeftBehindIsTakenOverAndFilesStillArrive) {
    QTemporaryDir dir;
    const QString name = dir.filePath("quindle.socket");
    // An ASSERT inside the helper would end only the helper, so the wrapper ends this test as
    // well.
    ASSERT_NO_FATAL_FAILURE(leaveStaleSocket(name));
    ASSERT_TRUE(QFileInfo(name).exists());
    SingleInstance running(name);
    // A plain bind to a path that exists fails, so listening has to get the old file out of the
    // way first.
    ASSERT_TRUE(running.listen());
    QSignalSpy opened(&running, &SingleInstance::opened);

    SingleInstance later(name);
    // The second name holds the single byte E9, which is not valid UTF-8. It must cross the socket
    // as that byte and not as a replacement character.
    const QList<QUrl> urls = {QUrl::fromLocalFile("/tmp/after a crash.txt"), fileUrl("/tmp/caf\xE9.txt")};
    EXPECT_TRUE(later.handOver(urls));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.first().first().value<QList<QUrl>>(), urls);
}

TEST(Arguments, BecomeUrlsInOrder) {
    QTemporaryDir dir;
    // The one argument that gets a file in the folder: its name also reads as a URL with the
    // scheme "a", and the file's presence shows that a name is meant.
    writeFile(dir.filePath("a:b.txt"));
    // The arguments are raw bytes, as a command line delivers them; the second parameter is the
    // folder that relative names start from.
    const QList<QUrl> urls =
        urlsFromArguments({"photo.jpg", "/abs/报告.pdf", "file:///tmp/x%20y.txt", "https://example.com/a",
                           "a:b.txt", "../up.txt", "caf\xE9.txt"},
                          QFile::encodeName(dir.path()));
    // absoluteFilePath leaves ".." in the path, so the URL for "../up.txt" is expected with it
    // unresolved. The last entry is put together already encoded, since a QString could not carry
    // the byte E9.
    const QList<QUrl> expected = {
        QUrl::fromLocalFile(dir.filePath("photo.jpg")),
        QUrl::fromLocalFile("/abs/报告.pdf"),
        QUrl::fromLocalFile("/tmp/x y.txt"),
        QUrl("https://example.com/a"),
        QUrl::fromLocalFile(dir.filePath("a:b.txt")),
        QUrl::fromLocalFile(QDir(dir.path()).absoluteFilePath("../up.txt")),
        QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(dir.path(), "/") + "/caf%E9.txt"),
    };
    EXPECT_EQ(urls, expected);
    // A Latin-1 name keeps its byte, where Qt's own decoding would make it U+FFFD.
    EXPECT_EQ(localPath(urls.last()), QFile::encodeName(dir.path()) + "/caf\xE9.txt");
    // The pending list shows it as the download page will.
    EXPECT_EQ(DesktopServices().fileName(urls.last()), QStringLiteral("café.txt"));
}

// Hidden dialogs are skipped, because a closed one can remain among the top-level widgets until it
// is deleted. Tests therefore use a null result both to wait for a dialog to appear and to see
// that it has gone.
QFileDialog* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) return found;
    return nullptr;
}

TEST(FileDialogOpenPanel, OffersSeveralFilesUnderTheAddPromptAndAnswersOnce) {
    QTemporaryDir dir;
    writeFile(dir.filePath("one.txt"));
    writeFile(dir.filePath("two.txt"));
    int answers = 0;
    OpenPanelResponse response = OpenPanelResponse::cancel;
    QList<QUrl> chosen;
    OpenPanelOptions options;
    options.allowsMultipleSelection = true;
    options.canChooseDirectories = true;
    options.prompt = "添加";
    {
        // The caller may let go of the panel at once; the dialog keeps it.
        makeFileDialogOpenPanel()->begin(options, [&](OpenPanelResponse r, const QList<QUrl>& urls) {
            ++answers;
            response = r;
            chosen = urls;
        });
    }
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "添加");
    // The mode stays at existing files although folders may be chosen too.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->setDirectory(dir.path());
    // The dialog's name field takes several names when each is in quotes.
    dialog->selectFile("\"one.txt\" \"two.txt\"");
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return answers > 0; }));
    // Gives a second answer, if one were queued, the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(response, OpenPanelResponse::ok);
    QStringList names;
    for (const QUrl& url : chosen)
        names.append(url.fileName());
    // The order in which the dialog returns the selection is not part of what is tested.
    names.sort();
    EXPECT_EQ(names, QStringList({"one.txt", "two.txt"}));
}

// The panel opens in the home folder, never where the program was started, and the next one where
// the last was left, as long as that folder is still there.
TEST(FileDialogOpenPanel, OpensAtHomeFirstAndThenWhereTheLastWasLeft) {
    QStandardPaths::setTestModeEnabled(true);
    // Starts without a remembered folder, or an earlier dialog could decide where the first panel
    // opens.
    QSettings().clear();
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // Qt reads the home folder from HOME on Unix, so the panel sees the temporary folder as home.
    qputenv("HOME", QFile::encodeName(home.path()));
    ASSERT_TRUE(QDir(home.path()).mkpath("照片/旅行"));
    OpenPanelOptions options;
    options.allowsMultipleSelection = true;
    options.canChooseDirectories = true;
    int answers = 0;
    // Opens a panel and returns its dialog once visible, or null after the wait runs out. It uses
    // EXPECT because ASSERT cannot stand in a function that returns a value; the callers check for
    // null.
    auto open = [&] {
        makeFileDialogOpenPanel()->begin(options, [&](OpenPanelResponse, const QList<QUrl>&) { ++answers; });
        QFileDialog* dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
        return dialog;
    };
    QFileDialog* first = open();
    ASSERT_NE(first, nullptr);
    // Canonical paths on both sides, so a symbolic link on the way to the temporary folder makes
    // no difference.
    EXPECT_EQ(QDir(first->directory()).canonicalPath(), QDir(home.path()).canonicalPath());
    first->setDirectory(home.filePath("照片/旅行"));
    first->reject();
    // Cancelling counts as an answer too. The wait also covers the dialog's disappearance, since
    // open() would otherwise pick up the old dialog as the new one.
    ASSERT_TRUE(waitUntil([&] { return answers == 1 && !shownDialog(); }));

    // A cancelled panel leaves nothing to remember; a confirmed one does.
    QFileDialog* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(QDir(second->directory()).canonicalPath(), QDir(home.path()).canonicalPath());
    // The dialog confirms only files that exist.
    writeFile(home.filePath("照片/旅行/a.jpg"));
    second->setDirectory(home.filePath("照片/旅行"));
    second->selectFile("a.jpg");
    QMetaObject::invokeMethod(second, "accept");
    ASSERT_TRUE(waitUntil([&] { return answers == 2 && !shownDialog(); }));

    QFileDialog* third = open();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(QDir(third->directory()).canonicalPath(), QDir(home.filePath("照片/旅行")).canonicalPath());
    // Cancelled while standing in the remembered folder, so the next opening differs only by that
    // folder's removal.
    third->reject();
    ASSERT_TRUE(waitUntil([&] { return answers == 3 && !shownDialog(); }));

    // Once that folder is gone, home again.
    ASSERT_TRUE(QDir(home.filePath("照片")).removeRecursively());
    QFileDialog* fourth = open();
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(QDir(fourth->directory()).canonicalPath(), QDir(home.path()).canonicalPath());
    fourth->reject();
    ASSERT_TRUE(waitUntil([&] { return answers == 4 && !shownDialog(); }));

    // Removes what the confirmed panel remembered, so later tests start from home again.
    QSettings().clear();
    qputenv("HOME", oldHome);
    QStandardPaths::setTestModeEnabled(false);
}

// Files and folders go together into one selection; "添加" takes the folders as they are, while
// a double-click on a folder still opens it.
TEST(FileDialogOpenPanel, AddTakesFilesAndFoldersTogetherAndADoubleClickEntersAFolder) {
    QTemporaryDir dir;
    writeFile(dir.filePath("one.txt"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("相册"));
    writeFile(dir.filePath("相册/in.jpg"));
    int answers = 0;
    QList<QUrl> chosen;
    OpenPanelOptions options;
    options.allowsMultipleSelection = true;
    options.canChooseDirectories = true;
    options.prompt = "添加";
    makeFileDialogOpenPanel()->begin(options, [&](OpenPanelResponse response, const QList<QUrl>& urls) {
        ++answers;
        // A cancelled panel would leave the list empty, so the names checked at the end also prove
        // that the answer was ok.
        if (response == OpenPanelResponse::ok) chosen = urls;
    });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
    // The entry of the dialog's visible view for the name, once the folder has been read.
    QAbstractItemView* view = nullptr;
    // Returns an invalid index when the wait runs out. The index is a plain one that does not
    // follow changes in the model, so it has to be used before the dialog moves to another folder.
    auto entry = [&](const QString& name) {
        QModelIndex found;
        EXPECT_TRUE(waitUntil([&] {
            // The list or the detail view, whichever the dialog shows; not its side bar.
            for (const char* name : {"listView", "treeView"})
                if (auto* candidate = dialog->findChild<QAbstractItemView*>(name);
                    candidate && candidate->isVisible())
                    view = candidate;
            // Here the name is the entry's again; the loop above hides it behind its own variable.
            // Only rows under the view's root are searched, which is the folder being shown.
            for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
                if (view->model()->index(row, 0, view->rootIndex()).data().toString() == name)
                    found = view->model()->index(row, 0, view->rootIndex());
            // The model reads folders in the background and the view lays rows out later, so
            // finding the row is not enough: the click needs its rectangle.
            return found.isValid() && view->visualRect(found).isValid();
        }));
        return found;
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->setDirectory(dir.path());
    const QModelIndex folder = entry("相册");
    ASSERT_TRUE(folder.isValid());
    // A double-click is a press followed by a second press that the view reads as double.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->visualRect(folder).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(folder).center());
    EXPECT_TRUE(waitUntil([&] { return dialog->directory().dirName() == "相册"; }));
    // Entering the folder must not also hand it over as the choice.
    EXPECT_EQ(answers, 0);

    dialog->setDirectory(dir.path());
    // Waits until the listing is back after the change of folder, so that both names can be
    // selected.
    ASSERT_TRUE(entry("one.txt").isValid());
    dialog->selectFile("\"one.txt\" \"相册\"");
    // The confirm button keeps its title with a folder selected.
    QAbstractButton* add = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Searched by title and state together: a button that changed its title for the selected
        // folder, or went grey, would never be found.
        for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
            if (button->text() == "添加" && button->isEnabled()) add = button;
        return add != nullptr;
    }));
    // A real click rather than a call of accept, because the button takes a folder as it is while
    // other ways of confirming enter it.
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return answers > 0; }));
    QStringList names;
    for (const QUrl& url : chosen)
        names.append(url.fileName());
    names.sort();
    // The folder is reported itself, not the picture inside it.
    EXPECT_EQ(names, QStringList({"one.txt", "相册"}));
}

// A folder typed into the name field and confirmed with Return is gone into, not added.
TEST(FileDialogOpenPanel, ReturnOnATypedFolderGoesIntoIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("相册"));
    int answers = 0;
    OpenPanelOptions options;
    options.allowsMultipleSelection = true;
    options.canChooseDirectories = true;
    makeFileDialogOpenPanel()->begin(options, [&](OpenPanelResponse, const QList<QUrl>&) { ++answers; });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->setDirectory(dir.path());
    // The name Qt gives the dialog's own name field.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // A field gets keyboard focus only in the active window, and the key press is meant for the
    // focused field.
    dialog->activateWindow();
    name->setFocus();
    ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
    name->setText("相册");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return dialog->directory().dirName() == "相册"; }));
    // Lets an answer that came late arrive before it is ruled out.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
    // The callback holds a reference to the local counter, so the panel has to answer before the
    // test returns.
    ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
}

} // namespace
} // namespace quindle
