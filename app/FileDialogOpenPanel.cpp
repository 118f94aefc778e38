#include "app/FileDialogOpenPanel.h"

#include <QFileDialog>

namespace quindle {

void FileDialogOpenPanel::begin(const OpenPanelOptions& options, Completion completion) {
    auto* dialog = new QFileDialog;
    if (options.canChooseDirectories && !options.canChooseFiles) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                            : QFileDialog::ExistingFile);
    }
    if (!options.prompt.isEmpty()) dialog->setLabelText(QFileDialog::Accept, options.prompt);
    // The one-shot connection keeps the panel alive until the dialog answers.
    QObject::connect(
        dialog, &QDialog::finished, dialog,
        [self = shared_from_this(), completion = std::move(completion), dialog](int result) {
            const bool confirmed = result == QDialog::Accepted;
            const QList<QUrl> urls = confirmed ? dialog->selectedUrls() : QList<QUrl>{};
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
