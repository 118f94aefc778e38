/*
 * Carries out what the window asks of the desktop through Qt's URL opener, the session bus, helper
 * programs and the icon theme. Calls that report a result return an empty text on success and a
 * message to show otherwise. Several have a fallback: reveal opens the plain folder when no file
 * manager answers, and fileIcon draws a symbol when the theme has no icon. The folder handler
 * query waits for its helper program and blocks the caller meanwhile, whereas reveal gets its
 * answer later through the event loop.
 */
#include "app/DesktopServices.h"

#include "app/Symbols.h"
#include "texts/Texts.h"
#include "transfer/LocalPath.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace quindle {

namespace {

const QString nearbyApp = QStringLiteral("kdeconnect-app");

// Works on the path's text, so /a/b.txt gives /a even if the file has since been removed.
QUrl containingFolder(const QUrl& file) {
    return QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
}

} // namespace

QString DesktopServices::openFolder(const QUrl& folder) {
    // With an error code the call reports failure without throwing, and a folder that already
    // exists is no error.
    std::error_code error;
    std::filesystem::create_directories(
        std::filesystem::path(QFile::encodeName(folder.toLocalFile()).toStdString()), error);
    if (error) return texts::folderFailed + QString::fromLocal8Bit(error.message());
    // xdg-open starts whether or not anything can open a folder, and then fails out of sight.
    const std::optional<QString> handler = folderHandler_ ? folderHandler_() : std::nullopt;
    // Only a known empty answer stops here. When the desktop could not be asked, the opener is
    // still tried.
    if (handler && handler->isEmpty()) return texts::folderRefused.translated() + texts::folderNoHandler;
    if (!QDesktopServices::openUrl(folder)) return texts::folderRefused;
    return {};
}

std::optional<QString> DesktopServices::defaultFolderHandler() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty()) return std::nullopt;
    QProcess query;
    query.start(program,
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    // Blocks for up to three seconds, and a program that could not start also ends up here. The
    // exit status only tells a crash from a normal end, so a normal exit with no output counts as
    // the answer that no handler exists.
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit) {
        query.kill();
        query.waitForFinished(1000);
        return std::nullopt;
    }
    // The output ends in a line break; without trimming, an answer of just that would not count as
    // empty in openFolder.
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

QString DesktopServices::openFile(const QUrl& file) {
    // The order matters: the opener runs only after the URL has proved to be an existing local
    // file, so folders and remote URLs are refused.
    if (!file.isLocalFile() || !QFileInfo(file.toLocalFile()).isFile() || !QDesktopServices::openUrl(file))
        return texts::fileNotOpened;
    return {};
}

void DesktopServices::reveal(const QList<QUrl>& files) {
    if (files.isEmpty()) return;
    // The fallback opens one folder, the first file's, even when the others lie elsewhere.
    const QUrl folder = containingFolder(files.first());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The file manager expects URIs, so a space in a name is sent as %20.
    QStringList uris;
    for (const QUrl& file : files)
        uris.append(file.toString(QUrl::FullyEncoded));
    call << uris << QString();
    // A desktop without a file manager on the bus still gets the folder opened.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // The folder is captured by value because the answer comes after reveal has returned.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [folder](QDBusPendingCallWatcher* finished) {
        if (finished->isError()) QDesktopServices::openUrl(folder);
        finished->deleteLater();
    });
}

QString DesktopServices::openNearbyApp() {
    const QString program = QStandardPaths::findExecutable(nearbyApp);
    if (program.isEmpty()) return texts::nearbyFailed.translated() + texts::nearbyMissing;
    QProcess process;
    process.setProgram(program);
    // Detached, the app keeps running after this object and the program itself are gone.
    if (!process.startDetached()) {
        const QString reason = process.errorString();
        return texts::nearbyFailed + (reason.isEmpty() ? texts::nearbyNotStarted : reason);
    }
    return {};
}

// Sets the ordinary clipboard, not the selection that a middle click pastes on X11.
void DesktopServices::copyText(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QUrl DesktopServices::singleWebAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    // A space inside would make it a sentence that merely holds an address.
    for (QChar character : trimmed)
        if (character.isSpace()) return {};
    // Tolerant, so an address written with Chinese characters in it is one too.
    const QUrl address(trimmed);
    // Text such as page.html parses as a valid relative URL, so the missing host is what rules it
    // out.
    if (!address.isValid() || address.host().isEmpty()) return {};
    // QUrl lowercases the scheme, so an address typed in capitals passes too.
    if (address.scheme() != QStringLiteral("http") && address.scheme() != QStringLiteral("https")) return {};
    return address;
}

QString DesktopServices::openWebAddress(const QString& address) {
    // Nothing but a web address reaches the opener, whatever the caller passes.
    const QUrl web = singleWebAddress(address);
    if (web.isEmpty() || !QDesktopServices::openUrl(web)) return texts::addressNotOpened;
    return {};
}

QString DesktopServices::fileName(const QUrl& file) const {
    // As the download page will name it, whatever bytes the name is made of.
    return file.isLocalFile() ? readableFileName(localPath(file)) : file.fileName();
}

QString DesktopServices::fileIconSource(const QUrl& file) const {
    // Slashes are encoded as well: /a b becomes %2Fa%20b, which keeps the whole path in one piece
    // after the provider's name. The result is plain ASCII, so reading it as Latin-1 loses
    // nothing.
    return QStringLiteral("image://fileicon/") +
           QString::fromLatin1(QUrl::toPercentEncoding(file.toLocalFile()));
}

// Tries the type's own icon, then its generic one, then a drawn symbol. A path that does not exist
// is treated as a document.
QImage DesktopServices::fileIcon(const QString& path, QSize size) {
    const QFileInfo info(path);
    QIcon icon;
    if (info.isDir()) {
        icon = QIcon::fromTheme(QStringLiteral("folder"));
    } else {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    }
    if (!icon.isNull()) {
        const QImage image = icon.pixmap(size).toImage();
        // A theme icon can still yield an empty image, and then the drawn symbol takes over.
        if (!image.isNull()) return image;
    }
    return info.isDir() ? renderSymbol(QStringLiteral("folder"), QColor(0x6e, 0x8e, 0xd8), size)
                        : renderSymbol(QStringLiteral("doc"), QColor(0x8e, 0x8e, 0x93), size);
}

} // namespace quindle
