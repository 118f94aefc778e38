#include "Phone.h"
#include "WindowHarness.h"
#include "app/ShareWindow.h"
#include "app/Translations.h"
#include "share/SharedItem.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LoopbackClient.h"
#include "transfer/ShareSession.h"
#include "upload/UploadMessages.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quindle {
namespace {

using test::waitUntil;
using test::WindowHarness;

// What an object shows and what a screen reader reads of it.
void collect(QObject* object, QStringList& texts) {
    for (const char* property : {"text", "title", "placeholderText"}) {
        const QVariant value = object->property(property);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) texts << value.toString();
    }
    if (!qobject_cast<QQuickItem*>(object) && !qobject_cast<QWindow*>(object)) return;
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object))
        for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description})
            if (const QString said = accessible->text(kind); !said.isEmpty()) texts << said;
}

void collectWindow(QQuickWindow* window, QStringList& texts) {
    QSet<QObject*> seen;
    test::visitTree(window, seen, [&](QObject* object) { collect(object, texts); });
    test::visitTree(window->contentItem(), seen, [&](QObject* object) { collect(object, texts); });
}

QVariant qmlValue(QObject* object, const QString& expression) {
    QQmlExpression evaluated(qmlContext(object), object, expression);
    return evaluated.evaluate();
}

bool shown(QQuickItem* item) {
    return item && item->isVisible();
}

// What a phone's browser gets for a GET of the page's address and the rest: whether it is 200 OK.
bool get(const QUrl& page, const std::string& rest) {
    return test::exchange(static_cast<std::uint16_t>(page.port()),
                          "GET " + page.path().toStdString() + rest +
                              " HTTP/1.1\r\nHost: " + page.authority().toStdString() + "\r\n\r\n")
        .starts_with("HTTP/1.1 200");
}

// What the window shows with a size is large enough that its size is written in KB.
const std::string sharedText = "See you at three\n" + std::string(1500, '.');

// A file of the fixture.
QString fixtureFile(WindowHarness& ui, const QString& name) {
    const QString path = ui.scratch.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(2500, 'q'));
    return path;
}

// Every text of the real window in the language installed now: the send panel with files and a
// text to send; the receive panel running with a phone on its page, a paused upload, and what
// arrived (a file and a text) on both of its pages; the open 文件 menu; the close guard; and the
// share window with one download counted. Names and texts of the fixture are ASCII.
void readWindow(QStringList& texts) {
    // Closing the window is asked about, never done, and must not end the tests' own run anyway.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    struct Restore {
        ~Restore() { QGuiApplication::setQuitOnLastWindowClosed(true); }
    } restore;
    WindowHarness ui;
    ASSERT_NE(ui.window(), nullptr);
    const auto read = [&] {
        ASSERT_TRUE(QQuickTest::qWaitForPolish(ui.window()));
        ui.visitAll([&](QObject* object) { collect(object, texts); });
    };

    ui.transfer->add({QUrl::fromLocalFile(fixtureFile(ui, "report.pdf")),
                      QUrl::fromLocalFile(fixtureFile(ui, "notes.txt"))});
    ui.transfer->addPasted({}, "See you at three");
    ASSERT_NO_FATAL_FAILURE(read());

    ui.window()->resize(830, 1300);
    ASSERT_TRUE(ui.click(ui.item("receiveTab")));
    ASSERT_TRUE(ui.click(ui.item("receiverButton")));
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->isRunning(); }));
    const QUrl address = ui.receiver->url();
    ASSERT_TRUE(get(address, ""));
    ASSERT_TRUE(waitUntil([&] { return !ui.receiver->connectedText().isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(test::receiveText(ui, "See you at three"));
    ASSERT_NO_FATAL_FAILURE(test::receivePhoto(ui, std::string(2500, 'j')));
    ASSERT_NO_FATAL_FAILURE(test::pauseUpload(ui, "clip.mov"));
    ASSERT_NO_FATAL_FAILURE(read());
    ASSERT_TRUE(ui.click(ui.item("receivedTab")));
    ASSERT_TRUE(waitUntil([&] { return shown(ui.item("receivedPage")); }));
    ASSERT_NO_FATAL_FAILURE(read());

    const auto menuOpen = [&] { return qmlValue(ui.window(), "menuBar.menuAt(0).opened").toBool(); };
    QTest::keyClick(ui.window(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(waitUntil(menuOpen));
    ASSERT_NO_FATAL_FAILURE(read());
    QTest::keyClick(ui.window(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !menuOpen(); }));

    // The pending list's share never ends, so the guard speaks of the paused upload and the share.
    ui.transfer->send();
    ASSERT_TRUE(ui.transfer->sharing());
    auto* guard = qobject_cast<QQuickWindow*>(ui.find("closeGuard"));
    ASSERT_TRUE(guard);
    ui.window()->close();
    ASSERT_TRUE(waitUntil([&] { return guard->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(read());
    QTest::keyClick(guard, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !guard->isVisible(); }));

    std::vector<SharedItem> items;
    for (const char* name : {"report.pdf", "notes.txt"}) {
        std::optional<SharedItem> item = describeItem(fixtureFile(ui, name).toStdString());
        ASSERT_TRUE(item) << name;
        items.push_back(std::move(*item));
    }
    items.push_back(textItem(sharedText, 1));
    std::error_code error;
    // Goes before the window's engine, with its window.
    const std::unique_ptr<ShareSession> session = ShareSession::start(std::move(items), "127.0.0.1", error);
    ASSERT_TRUE(session) << error.message();
    shareWindowPresenter(ui.engine(), ui.services)(*session, ui.window());
    auto* shareWindow = session->findChild<QQuickWindow*>();
    ASSERT_TRUE(shareWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shareWindow));
    // A phone opens the page and downloads the first file.
    const QUrl share(session->address());
    ASSERT_TRUE(get(share, ""));
    ASSERT_TRUE(get(share, "files/0/report.pdf"));
    ASSERT_TRUE(
        waitUntil([&] { return session->completedDownloads() == 1 && !session->connectedText().isEmpty(); }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(shareWindow));
    collectWindow(shareWindow, texts);
    session->cancel();
}

// The characters the Simplified texts are written with that no Traditional translation uses: a
// Traditional text holding one of them was made Simplified, past the translations. And the
// Simplified texts that Traditional writes otherwise, whole.
struct SimplifiedOnly {
    QSet<QChar> characters;
    QSet<QString> texts;
};

SimplifiedOnly simplifiedOnly() {
    QFile file(QStringLiteral(QUINDLE_TRANSLATIONS_DIR "/quindle_zh_TW.ts"));
    SimplifiedOnly only;
    if (!file.open(QIODevice::ReadOnly)) return only;
    QSet<QChar> simplified, traditional;
    QXmlStreamReader xml(&file);
    QString source;
    QStringList translations;
    const auto ideographs = [](const QString& text, QSet<QChar>& into) {
        for (const QChar c : text)
            if (c.script() == QChar::Script_Han) into.insert(c);
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            source.clear();
            translations.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            translations << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            ideographs(source, simplified);
            for (const QString& translation : std::as_const(translations)) {
                ideographs(translation, traditional);
                if (translation != source) only.texts.insert(source);
            }
        }
    }
    only.characters = simplified - traditional;
    return only;
}

// Every text the window shows reads in the language the user reads: nothing Chinese in English,
// nothing Simplified in Traditional. The Simplified window is what the other window tests check.
TEST(WindowLanguages, EveryTextOfTheWindowIsInItsLanguage) {
    const QRegularExpression chinese(
        QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    const SimplifiedOnly simplified = simplifiedOnly();
    ASSERT_GT(simplified.characters.size(), 50) << "quindle_zh_TW.ts not read";
    const struct {
        Language language;
        QStringList known;
    } cases[] = {
        {Language::english,
         {"File", "Add files…", "Send to phone…", "Stop receiving", "Keep transferring",
          "Scan with your phone to download"}},
        {Language::traditionalChinese,
         {"檔案", "加入檔案…", "傳送到手機…", "關閉接收", "繼續傳輸", "用手機掃碼下載"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.known.first().toStdString());
        const Translations translations(c.language);
        QStringList texts;
        ASSERT_NO_FATAL_FAILURE(readWindow(texts));
        texts.removeDuplicates();
        EXPECT_GT(texts.size(), 80);
        for (const QString& known : c.known)
            EXPECT_TRUE(texts.contains(known)) << known.toStdString();
        for (const QString& text : std::as_const(texts)) {
            if (c.language == Language::english) {
                EXPECT_FALSE(chinese.match(text).hasMatch()) << text.toStdString();
                continue;
            }
            EXPECT_FALSE(simplified.texts.contains(text)) << text.toStdString();
            QString simplifiedCharacters;
            for (const QChar character : text)
                if (simplified.characters.contains(character)) simplifiedCharacters += character;
            EXPECT_EQ(simplifiedCharacters, QString()) << text.toStdString();
        }
    }
}

// The upload layer has no Qt: the receiver looks its failures up in the translations, so the
// status line reads in the window's language.
TEST(WindowLanguages, AnUploadsFailureReadsInTheWindowsLanguage) {
    const Translations translations(Language::traditionalChinese);
    const QString source = QString::fromUtf8(messages::cannotCreate.data(), messages::cannotCreate.size());
    const QString translated = QCoreApplication::translate("messages", messages::cannotCreate.data());
    ASSERT_NE(translated, source);
    QTemporaryDir scratch;
    LANReceiver receiver(scratch.filePath("Quindle"), QStringLiteral("127.0.0.1"));
    receiver.start();
    ASSERT_TRUE(waitUntil([&] { return receiver.isRunning(); }));
    // The folder disappears under the running receiver: the file cannot be made.
    ASSERT_TRUE(QDir(receiver.directory()).removeRecursively());
    const QUrl address = receiver.url();
    const std::string answer =
        test::exchange(static_cast<std::uint16_t>(address.port()),
                       "POST " + address.path().toStdString() + "upload?name=a.txt HTTP/1.1\r\nHost: " +
                           address.authority().toStdString() + "\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_NE(answer.find(" 500 "), std::string::npos) << answer;
    EXPECT_TRUE(waitUntil([&] { return receiver.status() == translated; }))
        << receiver.status().toStdString();
    receiver.stop();
}

} // namespace
} // namespace quindle
