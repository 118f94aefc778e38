#include "app/FileDialogOpenPanel.h"

#include "transfer/LocalPath.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformtheme.h>

namespace quindle {

namespace {

// Qt's own file dialog, in which the confirm button takes the selected folders as they are;
// entering a folder is left to a double-click or Return in the list.
class FilesAndFoldersDialog : public QFileDialog {
public:
    // Qt retitles the confirm button "Open" whenever a folder is selected; the prompt is put
    // back once it has.
    void keepPrompt(const QString& prompt) {
        if (prompt.isEmpty()) return;
        setLabelText(Accept, prompt);
        auto restore = [this, prompt] {
            QMetaObject::invokeMethod(
                this, [this, prompt] { setLabelText(Accept, prompt); }, Qt::QueuedConnection);
        };
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(name, &QLineEdit::textChanged, this, restore);
        connect(this, &QFileDialog::currentChanged, this, restore);
        connect(this, &QFileDialog::directoryEntered, this, restore);
    }

    void accept() override {
        // A folder typed into the name field and confirmed with Return is one to go into, as in any
        // file dialog; only a folder chosen in the list is added as it is.
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); name && name->hasFocus()) {
            const QString typed = name->text();
            if (!typed.isEmpty() && !typed.startsWith(QLatin1Char('"')) &&
                QFileInfo(directory().absoluteFilePath(typed)).isDir()) {
                QFileDialog::accept();
                return;
            }
        }
        const QStringList chosen = selectedFiles();
        const QString here = directory().absolutePath();
        bool folderChosen = false;
        for (const QString& path : chosen) {
            const QFileInfo info(path);
            // Anything that does not exist, or nothing chosen but the folder shown, is the dialog's to
            // answer.
            if (!info.exists() || QDir::cleanPath(info.absoluteFilePath()) == QDir::cleanPath(here)) {
                QFileDialog::accept();
                return;
            }
            folderChosen = folderChosen || info.isDir();
        }
        if (!folderChosen) {
            QFileDialog::accept();
            return;
        }
        QDialog::accept();
    }
};

const QString lastFolderKey = QStringLiteral("openPanel/lastFolder");

// The platform theme brings the desktop's own dialog (GTK's, the portal's, Plasma's) where the
// desktop has one; Qt's own is the fallback.
bool desktopDialogServes() {
    const QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
    return theme && theme->usePlatformNativeDialog(QPlatformTheme::FileDialog);
}

// Where the last dialog was left, while it exists; else the home folder, never the folder the
// program happened to be started in.
QString startFolder() {
    const QString last = QSettings().value(lastFolderKey).toString();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

} // namespace

namespace {

void returnKeyboard(QWindow& opener, const QPointer<QQuickItem>& asker, bool ringed) {
    opener.requestActivate();
    if (!ringed) return;
    // After the window has taken in its return, which gives the focus a reason of its own: the
    // control keeps the focus and takes the keyboard's reason back.
    const auto ring = [asker] {
        if (!asker) return;
        QMetaObject::invokeMethod(
            asker,
            [asker] {
                asker->forceActiveFocus(Qt::TabFocusReason);
                asker->setProperty("focusReason", Qt::TabFocusReason);
            },
            Qt::QueuedConnection);
    };
    if (QGuiApplication::focusWindow() == &opener) {
        ring();
        return;
    }
    // The window is active again only once the desktop says so.
    auto* connection = new QMetaObject::Connection;
    *connection = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &opener,
                                   [&opener, ring, connection](QWindow* focused) {
                                       if (focused != &opener) return;
                                       QObject::disconnect(*connection);
                                       delete connection;
                                       ring();
                                   });
}

} // namespace

bool FileDialogOpenPanel::takesFilesAndFoldersTogether() {
    return !desktopDialogServes();
}

void FileDialogOpenPanel::begin(const OpenPanelOptions& options, Completion completion) {
    QFileDialog* dialog = nullptr;
    if (options.canChooseDirectories && options.canChooseFiles && takesFilesAndFoldersTogether()) {
        // Only Qt's own dialog takes files and folders in one selection; where the desktop has a
        // dialog of its own, that one serves for files and folders come through their own command.
        auto* both = new FilesAndFoldersDialog;
        both->setOption(QFileDialog::DontUseNativeDialog);
        both->setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                          : QFileDialog::ExistingFile);
        both->keepPrompt(options.prompt);
        dialog = both;
    } else if (options.canChooseFiles) {
        dialog = new QFileDialog;
        dialog->setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                            : QFileDialog::ExistingFile);
    } else {
        dialog = new QFileDialog;
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    }
    dialog->setDirectory(startFolder());
    // The window the dialog was asked from gets the keyboard back when it closes, on the control
    // that asked; without a parent the desktop hands it to whichever window it likes.
    const QPointer<QWindow> opener = QGuiApplication::focusWindow();
    // A control showing the keyboard's ring shows it again once back: the window's return alone
    // gives it the focus without the ring.
    auto* quick = qobject_cast<QQuickWindow*>(opener.data());
    const QPointer<QQuickItem> asker = quick ? quick->activeFocusItem() : nullptr;
    const bool ringed = asker && asker->property("visualFocus").toBool();
    if (opener) {
        dialog->winId();
        dialog->windowHandle()->setTransientParent(opener);
    }
    if (!options.prompt.isEmpty()) dialog->setLabelText(QFileDialog::Accept, options.prompt);
    // The one-shot connection keeps the panel alive until the dialog answers.
    QObject::connect(
        dialog, &QDialog::finished, dialog,
        [self = shared_from_this(), completion = std::move(completion), dialog, opener, asker,
         ringed](int result) {
            if (opener) returnKeyboard(*opener, asker, ringed);
            const bool confirmed = result == QDialog::Accepted;
            if (confirmed) QSettings().setValue(lastFolderKey, dialog->directory().absolutePath());
            // Qt's dialog names files by QString: a name that is not UTF-8 is looked up again.
            QList<QUrl> urls;
            for (const QUrl& url : confirmed ? dialog->selectedUrls() : QList<QUrl>{})
                urls.append(url.isLocalFile() ? fileUrl(encodedPath(url.toLocalFile())) : url);
            dialog->deleteLater();
            completion(confirmed ? OpenPanelResponse::ok : OpenPanelResponse::cancel, urls);
        },
        Qt::SingleShotConnection);
    dialog->open();
}

std::shared_ptr<OpenPanel> makeFileDialogOpenPanel() {
    return std::make_shared<FileDialogOpenPanel>();
}

} // namespace quindle
