#include "app/FileDialogOpenPanel.h"

#include "transfer/LocalPath.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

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

} // namespace

void FileDialogOpenPanel::begin(const OpenPanelOptions& options, Completion completion) {
    QFileDialog* dialog = nullptr;
    if (options.canChooseDirectories && options.canChooseFiles) {
        // The desktop's own dialogs cannot take files and folders in one selection.
        auto* both = new FilesAndFoldersDialog;
        both->setOption(QFileDialog::DontUseNativeDialog);
        both->setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                          : QFileDialog::ExistingFile);
        both->keepPrompt(options.prompt);
        dialog = both;
    } else if (options.canChooseDirectories) {
        dialog = new QFileDialog;
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog = new QFileDialog;
        dialog->setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                            : QFileDialog::ExistingFile);
    }
    if (!options.prompt.isEmpty()) dialog->setLabelText(QFileDialog::Accept, options.prompt);
    // The one-shot connection keeps the panel alive until the dialog answers.
    QObject::connect(
        dialog, &QDialog::finished, dialog,
        [self = shared_from_this(), completion = std::move(completion), dialog](int result) {
            const bool confirmed = result == QDialog::Accepted;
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
