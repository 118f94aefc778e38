/*
 * Keeps one running instance per socket and turns command-line arguments into URLs. A later launch
 * calls handOver(), which writes one encoded URL per line and closes the connection; the running
 * side, after listen(), collects the bytes in receive() until the disconnect marks the end of the
 * message, then emits opened(). Call handOver() first and listen() when it returns false.
 */
#include "app/SingleInstance.h"

#include "transfer/LocalPath.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/stat.h>

namespace quindle {

namespace {
// A hand-over is a few paths; anything longer is not one.
constexpr qint64 maxMessage = 1 << 20;
// Applies to each wait separately, so handOver() can block for about twice this long: once to
// connect, once to disconnect.
constexpr int handOverTimeoutMs = 2000;
} // namespace

SingleInstance::SingleInstance(QString socketName, QObject* parent)
    : QObject(parent), socketName_(std::move(socketName)) {
    // Has to be set before listen(), because the access rights are applied when the socket is
    // created.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection())
            receive(socket);
    });
}

QString SingleInstance::defaultSocketName() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime.isEmpty() ? QDir::tempPath() : runtime).filePath(QStringLiteral("quindle.socket"));
}

bool SingleInstance::handOver(const QList<QUrl>& urls) {
    QLocalSocket socket;
    socket.connectToServer(socketName_);
    if (!socket.waitForConnected(handOverTimeoutMs)) return false;
    QByteArray message;
    // Encoding turns a newline inside a file name into %0A, so '\n' can only be a separator.
    for (const QUrl& url : urls)
        message += url.toEncoded() + '\n';
    socket.write(message);
    socket.disconnectFromServer();
    // No event loop is needed here: this wait flushes what is still unwritten. Waiting on a socket
    // that is already closed would only produce a warning.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(handOverTimeoutMs);
    return true;
}

bool SingleInstance::listen() {
    if (server_.listen(socketName_)) return true;
    // A socket left behind by an instance that died answers nobody; take its place.
    QLocalSocket probe;
    probe.connectToServer(socketName_);
    // A live instance sees this probe as an empty message and emits opened() with no URLs.
    if (probe.waitForConnected(handOverTimeoutMs)) return false;
    QLocalServer::removeServer(socketName_);
    return server_.listen(socketName_);
}

void SingleInstance::receive(QLocalSocket* socket) {
    // Shared by both handlers below and freed in the disconnected one, which also runs after
    // abort().
    auto* buffer = new QByteArray;
    connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() > maxMessage) socket->abort();
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
        // Picks up bytes that arrived with the close, before the size is judged.
        buffer->append(socket->readAll());
        const bool whole = buffer->size() <= maxMessage;
        QList<QUrl> urls;
        for (const QByteArray& line : buffer->split('\n'))
            if (!line.isEmpty()) urls.append(QUrl::fromEncoded(line));
        delete buffer;
        socket->deleteLater();
        if (whole) emit opened(urls);
    });
}

QList<QUrl> urlsFromArguments(const QList<QByteArray>& arguments, const QByteArray& workingDirectory) {
    QList<QUrl> urls;
    for (const QByteArray& argument : arguments) {
        QByteArray path = argument;
        if (!path.startsWith('/'))
            path = workingDirectory + (workingDirectory.endsWith('/') ? "" : "/") + argument;
        const QString text = QString::fromLocal8Bit(argument);
        const QUrl url(text);
        // A one-letter scheme is not accepted, so "c:notes" stays a path.
        const bool looksLikeUrl =
            url.isValid() && url.scheme().size() > 1 && text.startsWith(url.scheme() + QLatin1Char(':'));
        struct stat info;
        // An existing file wins over a URL reading: "data:x" becomes a file URL if the working
        // directory holds that name, else stays a URL. lstat() does not follow links, so a
        // dangling link counts as existing.
        urls.append(looksLikeUrl && ::lstat(path.constData(), &info) != 0 ? url : fileUrl(path));
    }
    return urls;
}

} // namespace quindle
