#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace quindle {

// What the window asks of the desktop: folders, the file browser, the nearby-device app, the
// clipboard, web addresses and file icons. Calls that can fail return the notice to show, or an empty text.
class DesktopServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application hands its desktop services to the window.")

public:
    using QObject::QObject;

    // Creates the folder with its missing parents, then opens it in the file browser.
    Q_INVOKABLE QString openFolder(const QUrl& folder);
    // Opens the file in the program the desktop chose for its type.
    Q_INVOKABLE QString openFile(const QUrl& file);
    // Shows the file selected in the file browser, or at least its folder. Reports nothing.
    Q_INVOKABLE void reveal(const QUrl& file) { reveal(QList<QUrl>{file}); }
    // The same for several files, all selected where the file browser can; the first one's folder else.
    void reveal(const QList<QUrl>& files);
    // Starts the desktop's nearby-device app (KDE Connect), the stand-in for the AirDrop window.
    Q_INVOKABLE QString openNearbyApp();
    Q_INVOKABLE void copyText(const QString& text);
    // The address when the whole text, trimmed, is one http or https address; else empty.
    Q_INVOKABLE QString webAddress(const QString& text) const { return singleWebAddress(text).toString(); }
    // Opens an http or https address in the default browser, only ever on the user's click.
    Q_INVOKABLE QString openWebAddress(const QString& address);
    static QUrl singleWebAddress(const QString& text);

    // The last path component, as a row shows it.
    Q_INVOKABLE QString fileName(const QUrl& file) const;
    // The image source of the file's icon, served by FileIconProvider.
    Q_INVOKABLE QString fileIconSource(const QUrl& file) const;

    // The MIME type's icon from the desktop's icon theme, else a generic document or folder.
    static QImage fileIcon(const QString& path, QSize size);

    // The desktop entry that opens folders, as xdg-open will choose it: empty where no program
    // does, none where the desktop cannot say. Replaceable for tests.
    using FolderHandlerQuery = std::function<std::optional<QString>()>;
    void setFolderHandlerQuery(FolderHandlerQuery query) { folderHandler_ = std::move(query); }
    static std::optional<QString> defaultFolderHandler();

private:
    FolderHandlerQuery folderHandler_ = defaultFolderHandler;
};

} // namespace quindle
