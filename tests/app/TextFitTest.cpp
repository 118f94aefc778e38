#include "AppTestSupport.h"
#include "Phone.h"
#include "WindowHarness.h"
#include "app/Translations.h"
#include "tests/support/LoopbackClient.h"
#include "texts/Texts.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quindle {
namespace {

using test::waitUntil;
using test::WindowHarness;

// Half a pixel more is rounding; anything beyond is a cut a reader sees.
constexpr qreal slack = 0.5;

// Where an item lies, by the names of the items around it and its own type.
QString placeOf(QQuickItem* item) {
    QStringList names;
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (!up->objectName().isEmpty()) names.prepend(up->objectName());
    names.append(item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                              : item->objectName());
    return names.join(" > ");
}

QRectF sceneBox(QQuickItem* item, const QRectF& local) {
    return item->mapRectToScene(local);
}

// Every text the window shows that a reader does not see whole, each with where it is and why:
// a text cut short (file names aside: they are shortened in the middle on purpose), wider or
// taller than its box, reaching past the window or a clipping item, and a button narrower or lower
// than its content. Scrolled lists and panels scroll rather than cut: what lies above or below
// them counts, what lies beside them does not.
QStringList cutTexts(QQuickWindow* window, int* looked = nullptr) {
    QStringList cuts;
    int texts = 0;
    const auto check = [&](QQuickItem* item) {
        const QString text = item->property("text").toString();
        if (text.trimmed().isEmpty()) return;
        ++texts;
        const auto cut = [&](const QString& why) {
            cuts << QStringLiteral("\"%1\" (%2): %3")
                        .arg(text.left(70).replace('\n', ' '), placeOf(item), why);
        };
        const bool isText = item->inherits("QQuickText");
        if (isText || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput")) {
            const bool fileName = isText && item->property("elide").toInt() == Qt::ElideMiddle;
            if (isText && !fileName && item->property("truncated").toBool()) cut("cut short");
            const qreal wide = item->property("contentWidth").toReal();
            const qreal tall = item->property("contentHeight").toReal();
            if (wide > item->width() + slack)
                cut(QStringLiteral("%1 wide in a box of %2").arg(wide).arg(item->width()));
            if (tall > item->height() + slack)
                cut(QStringLiteral("%1 tall in a box of %2").arg(tall).arg(item->height()));
            const QRectF box = sceneBox(item, isText ? item->boundingRect() : QRectF(0, 0, wide, tall));
            bool scrolled = false;
            for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
                scrolled = scrolled || up->inherits("QQuickFlickable");
                if (!up->clip() && up->parentItem()) continue;
                const QRectF area = sceneBox(up, QRectF(0, 0, up->width(), up->height()));
                if (box.left() < area.left() - slack || box.right() > area.right() + slack)
                    cut("cut at the side by " + placeOf(up));
                else if (!scrolled &&
                         (box.top() < area.top() - slack || box.bottom() > area.bottom() + slack))
                    cut("cut above or below by " + placeOf(up));
            }
        }
        if (item->inherits("QQuickAbstractButton")) {
            auto* content = item->property("contentItem").value<QQuickItem*>();
            const qreal width = item->property("availableWidth").toReal();
            const qreal height = item->property("availableHeight").toReal();
            if (content && content->implicitWidth() > width + slack)
                cut(QStringLiteral("button content %1 wide in %2").arg(content->implicitWidth()).arg(width));
            if (content && content->implicitHeight() > height + slack)
                cut(QStringLiteral("button content %1 tall in %2")
                        .arg(content->implicitHeight())
                        .arg(height));
        }
    };
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible() || item->opacity() == 0) return;
        check(item);
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    if (looked) *looked = texts;
    return cuts;
}

// The first shown item of the name, list delegates included.
QQuickItem* shownItem(QQuickItem* item, const QString& name) {
    if (!item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = shownItem(child, name)) return found;
    return nullptr;
}

// Layouts settle over a few turns of the event loop after a change.
bool settle(QQuickWindow* window) {
    for (int turn = 0; turn < 3; ++turn) {
        if (!QQuickTest::qWaitForPolish(window)) return false;
        QTest::qWait(20);
    }
    return true;
}

bool resized(QQuickWindow* window, QSize size) {
    window->resize(size);
    return waitUntil([&] { return window->size() == size; }) && settle(window);
}

QVariant evaluate(QObject* object, const QString& expression) {
    QQmlExpression evaluated(qmlContext(object), object, expression);
    return evaluated.evaluate();
}

std::string languageName(const ::testing::TestParamInfo<Language>& info) {
    switch (info.param) {
    case Language::simplifiedChinese:
        return "Simplified";
    case Language::traditionalChinese:
        return "Traditional";
    case Language::english:
        break;
    }
    return "English";
}

// The walk itself, on a window made to cut (of templates, which leave the window's style to it): a text cut
// short, a button squeezed by its row and a text past the window's edge are found, a file name shortened in
// the middle is not.
TEST(CutTexts, AreFoundWhereverTheyAreAndFileNamesAreLeftShortened) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Layouts
        import QtQuick.Templates as T
        Window {
            width: 200; height: 120; visible: true
            Text { objectName: "elided"; width: 40; elide: Text.ElideRight; text: "a long text cut short" }
            Text { objectName: "fileName"; y: 20; width: 40; elide: Text.ElideMiddle; text: "a-long-file-name.txt" }
            RowLayout {
                y: 40; width: 100
                T.Button {
                    id: squeezed
                    objectName: "squeezed"
                    Layout.fillWidth: true
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    text: "a button far too long for its row"
                    contentItem: Text { text: squeezed.text }
                }
            }
            Text { objectName: "past"; x: 150; y: 90; text: "past the edge" }
            Text { objectName: "whole"; y: 90; text: "whole" }
        })",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window) && settle(window));
    int looked = 0;
    const QString cuts = cutTexts(window, &looked).join('\n');
    EXPECT_GE(looked, 5);
    EXPECT_TRUE(cuts.contains("(elided): cut short")) << cuts.toStdString();
    EXPECT_TRUE(cuts.contains("(squeezed): button content")) << cuts.toStdString();
    EXPECT_TRUE(cuts.contains("(past): cut at the side")) << cuts.toStdString();
    EXPECT_FALSE(cuts.contains("fileName")) << cuts.toStdString();
    EXPECT_FALSE(cuts.contains("whole")) << cuts.toStdString();
}

class TextsWhole : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        ASSERT_NE(ui.window(), nullptr);
        opened = ui.window()->size();
        smallest = QSize(ui.window()->minimumWidth(), ui.window()->minimumHeight());
        // ufw in the way, so the firewall's command and its undo show, in both windows.
        QFile conf(ui.scratch.filePath("ufw.conf")), defaults(ui.scratch.filePath("default-ufw"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly) && conf.write("ENABLED=yes\n") > 0);
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly) &&
                    defaults.write("DEFAULT_INPUT_POLICY=\"DROP\"\n") > 0);
        ufw = {conf.fileName(), defaults.fileName(), ui.scratch.filePath("none")};
        ui.receiver->firewall().setUfwFiles(ufw);
        ui.receiver->firewall().setBusAddress("unix:path=" + ui.scratch.filePath("no-bus"));
        // Two adapters, so "换地址" shows beside the address.
        ui.receiver->setCandidateSource([] {
            return std::vector<LocalAddress>{{"127.0.0.1", "enp3s0"}, {"10.0.0.5", "wlp2s0"}};
        });
    }

    // The main window in the state it is in, at the size it opens with and at its smallest.
    void expectWholeAtBothSizes(const QString& state) {
        for (const QSize size : {opened, smallest}) {
            ASSERT_TRUE(resized(ui.window(), size));
            int looked = 0;
            const QStringList cuts = cutTexts(ui.window(), &looked);
            EXPECT_GE(looked, 10) << state.toStdString();
            EXPECT_TRUE(cuts.isEmpty()) << state.toStdString() << " at " << size.width() << " x "
                                        << size.height() << ":\n  " << cuts.join("\n  ").toStdString();
        }
        ASSERT_TRUE(resized(ui.window(), opened));
    }

    // A copy button's confirmation, shown beside it at each size of its window.
    void expectNoteWhole(QQuickWindow* window, const QString& button, const QList<QSize>& sizes) {
        for (const QSize size : sizes) {
            ASSERT_TRUE(resized(window, size));
            QObject* pressed = shownItem(window->contentItem(), button);
            ASSERT_TRUE(pressed) << button.toStdString();
            QObject* note = pressed->findChild<QObject*>("copiedNote");
            ASSERT_TRUE(note) << button.toStdString();
            QMetaObject::invokeMethod(pressed, "clicked");
            ASSERT_TRUE(waitUntil([&] { return note->property("opened").toBool(); })) << button.toStdString();
            expectWhole(window, "the note of " + button);
            QMetaObject::invokeMethod(note, "close");
            ASSERT_TRUE(waitUntil([&] { return !note->property("visible").toBool(); }));
        }
    }

    void expectWhole(QQuickWindow* window, const QString& state) {
        ASSERT_TRUE(settle(window));
        int looked = 0;
        const QStringList cuts = cutTexts(window, &looked);
        EXPECT_GE(looked, 3) << state.toStdString();
        EXPECT_TRUE(cuts.isEmpty()) << state.toStdString() << " at " << window->width() << " x "
                                    << window->height() << ":\n  " << cuts.join("\n  ").toStdString();
    }

    std::string requestTo(const QUrl& url, const std::string& rest) const {
        return "GET " + url.path().toStdString() + rest + " HTTP/1.1\r\nHost: " + url.host().toStdString() +
               ":" + std::to_string(url.port()) + "\r\n\r\n";
    }

    // Installed before the window is made, which reads its texts once.
    Translations translations{GetParam()};
    WindowHarness ui;
    QSize opened, smallest;
    UfwFiles ufw;
};

TEST_P(TextsWhole, OnBothPanelsTheShareWindowAndTheCloseGuard) {
    QObject* view = ui.find("mainView");
    expectWholeAtBothSizes("the empty send panel");

    ui.transfer->add(
        {ui.file("IMG_2041.HEIC"), ui.file("旅行计划.pdf"),
         ui.file("会议记录 2024-06-12 最终版本（修订稿）包含附件、批注与备注的超长文件名示例.docx")});
    ui.transfer->addText("会议改到 3 楼 301 室\n资料：https://example.com/meeting");
    ASSERT_TRUE(waitUntil([&] { return ui.findAll("pendingRow").size() == 4; }));
    expectWholeAtBothSizes("the send panel with files and a text");

    evaluate(ui.window(), "menuBar.menuAt(0).open()");
    ASSERT_TRUE(waitUntil([&] { return evaluate(ui.window(), "menuBar.menuAt(0).opened").toBool(); }));
    expectWholeAtBothSizes("the file menu");
    evaluate(ui.window(), "menuBar.menuAt(0).close()");
    ASSERT_TRUE(waitUntil([&] { return !evaluate(ui.window(), "menuBar.menuAt(0).visible").toBool(); }));

    view->setProperty("notice", texts::nearbyFailed.translated() + texts::nearbyMissing.translated());
    ASSERT_TRUE(waitUntil([&] { return ui.find("noticeAlert")->property("opened").toBool(); }));
    expectWholeAtBothSizes("the notice");
    view->setProperty("notice", QString());
    ASSERT_TRUE(waitUntil([&] { return !ui.find("noticeAlert")->property("visible").toBool(); }));

    // The real share and its window, with a phone that opened the page and took a file.
    ui.shareForReal(ufw);
    ui.transfer->send();
    ASSERT_TRUE(waitUntil([&] { return ui.shareWindow() != nullptr; }));
    QQuickWindow* share = ui.shareWindow();
    ShareSession* session = ui.session;
    const QUrl shared(session->address());
    const auto port = static_cast<std::uint16_t>(shared.port());
    ASSERT_NE(test::exchange(port, requestTo(shared, "")).find(" 200 "), std::string::npos);
    ASSERT_NE(test::exchange(port, requestTo(shared, "files/0/IMG_2041.HEIC")).find(" 200 "),
              std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return !session->connectedText().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] {
        auto* hint = share->findChild<QQuickItem*>("shareFirewallHint");
        return hint && hint->isVisible();
    }));
    const int shareWidth = share->width();
    for (const int width : {shareWidth, share->minimumWidth()}) {
        share->resize(width, share->height());
        ASSERT_TRUE(waitUntil([&] { return share->width() == width; }));
        expectWhole(share, "the share window");
    }
    expectNoteWhole(share, "copyAddressButton",
                    {QSize(shareWidth, share->height()), QSize(share->minimumWidth(), share->height())});
    share->resize(shareWidth, share->height());
    ui.window()->requestActivate();
    expectWholeAtBothSizes("the send panel while sharing");

    // The close guard's longest question.
    auto* guard = qobject_cast<QQuickWindow*>(ui.find("closeGuard"));
    ASSERT_TRUE(guard);
    for (const QString& question : {texts::closeWarning(2, 1, true), texts::closeWarning(1, 0, false)}) {
        QMetaObject::invokeMethod(guard, "ask", Q_ARG(QVariant, question));
        ASSERT_TRUE(waitUntil([&] { return guard->isVisible(); }));
        expectWhole(guard, "the close guard");
        guard->close();
        ASSERT_TRUE(waitUntil([&] { return !guard->isVisible(); }));
    }
    session->cancel();
    ASSERT_TRUE(waitUntil([&] { return !ui.session; }));

    view->setProperty("tab", 1);
    expectWholeAtBothSizes("the receive panel before receiving");

    // Running: two adapters, a phone that opened the page, ufw in the way, one file arriving and
    // one paused.
    ui.receiver->start();
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->isRunning(); }));
    const QUrl url = ui.receiver->url();
    const auto uploadPort = static_cast<std::uint16_t>(url.port());
    const std::string host = url.host().toStdString() + ":" + std::to_string(uploadPort);
    ASSERT_NE(test::exchange(uploadPort, requestTo(url, "")).find(" 200 "), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return !ui.receiver->connectedText().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !ui.receiver->firewall().hint().isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(test::pauseUpload(ui, "4K%20%E8%A7%86%E9%A2%91.mov"));
    test::LoopbackClient phone(uploadPort);
    ASSERT_TRUE(phone.send("POST " + url.path().toStdString() +
                           "upload?name=IMG_2041.HEIC HTTP/1.1\r\nHost: " + host +
                           "\r\nContent-Length: 3400000\r\n\r\n" + std::string(750000, 'x')));
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->uploads().size() == 2; }));
    expectWholeAtBothSizes("the receive panel running");
    for (const char* button : {"copyButton", "copyFirewallButton"})
        expectNoteWhole(ui.window(), button, {opened, smallest});
    ASSERT_TRUE(resized(ui.window(), opened));

    // The file arriving comes whole: its row stays, marked saved, beside the paused one.
    ui.receiver->uploadRows()->setSavedLinger(std::chrono::seconds(60));
    ASSERT_TRUE(phone.send(std::string(3400000 - 750000, 'x')));
    ASSERT_NE(phone.readAll().find(" 201 "), std::string::npos);
    ASSERT_TRUE(waitUntil([&] {
        return ui.receiver->uploadRows()->rowCount() == 2 && ui.receiver->uploadRows()->count() == 1;
    }));
    expectWholeAtBothSizes("the receive panel with a saved row");

    // What came: a photo twice, stored under two names, and texts.
    ASSERT_NO_FATAL_FAILURE(test::receivePhoto(ui));
    ASSERT_NO_FATAL_FAILURE(test::receivePhoto(ui));
    ASSERT_NO_FATAL_FAILURE(test::receiveText(ui, "https://example.com/meeting?day=1"));
    ASSERT_NO_FATAL_FAILURE(test::receiveText(ui, "明天上午十点开会"));
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->texts().size() == 2; }));
    expectWholeAtBothSizes("the receive panel with its count");
    ASSERT_TRUE(ui.click(ui.item("receivedTab")));
    ASSERT_TRUE(waitUntil([&] { return ui.item("receivedPage") && ui.item("receivedPage")->isVisible(); }));
    expectWholeAtBothSizes("the received page");
    expectNoteWhole(ui.window(), "copyTextButton", {opened, smallest});
    ASSERT_TRUE(resized(ui.window(), opened));

    // Stopped, with the command that takes the firewall's rule back.
    ASSERT_TRUE(ui.click(ui.item("receiveWaysTab")));
    ui.receiver->stop();
    ASSERT_TRUE(waitUntil([&] { return !ui.receiver->isRunning(); }));
    ASSERT_TRUE(waitUntil([&] { return ui.item("firewallUndo") && ui.item("firewallUndo")->isVisible(); }));
    expectWholeAtBothSizes("the receive panel stopped");
}

// Han characters in the forms their readers learnt: Taiwan's in Traditional Chinese, the
// mainland's in Simplified Chinese and in an English window's Chinese file names.
TEST_P(TextsWhole, AreDrawnInTheFormsOfTheirScript) {
    const QString family =
        GetParam() == Language::traditionalChinese ? "Noto Sans CJK TC" : "Noto Sans CJK SC";
    EXPECT_EQ(QGuiApplication::font().family(), family);
    EXPECT_EQ(ui.find("sendMessage")->property("font").value<QFont>().family(), family);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, TextsWhole,
                         ::testing::Values(Language::simplifiedChinese, Language::traditionalChinese,
                                           Language::english),
                         languageName);

} // namespace
} // namespace quindle
