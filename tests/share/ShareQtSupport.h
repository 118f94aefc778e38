/*
 * Writes the files that share tests offer, holds the status messages they expect, and builds the
 * raw HTTP requests they send. Port and path are parsed from the session's address on each call,
 * so they follow a share that moves.
 */
#pragma once

#include "tests/support/EventLoop.h"
#include "tests/support/PlatformTexts.h"
#include "transfer/ShareSession.h"
#include "transfer/TransferModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <functional>
#include <string>

namespace quindle::test {

const QString sharingMessage = platformQString("shareStarted");
const QString sharedMessage = platformQString("shareEnded");
const QString cancelledMessage = QStringLiteral("已取消发送，文件仍保留在列表中。");
const QString unavailableMessage = platformQString("shareUnavailable");

// Files to share, in a temporary folder named without links (the list holds resolved paths).
struct ShareFiles {
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString root = QDir(dir.path()).canonicalPath();

    // Creates parent folders first, so a name such as "相册/1.jpg" works; the QFile destructor
    // flushes and closes the file on return.
    QUrl write(const QString& name, const QByteArray& bytes) {
        QDir(root).mkpath(QFileInfo(root + "/" + name).path());
        QFile file(root + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return QUrl::fromLocalFile(root + "/" + name);
    }
};

inline std::uint16_t portOf(const ShareSession& session) {
    return static_cast<std::uint16_t>(QUrl(session.address()).port());
}
inline std::string pathOf(const ShareSession& session) {
    return QUrl(session.address()).path().toStdString();
}

// No slash is added before rest. Each header line in extra must end with its own CRLF, since the
// last CRLF here is the blank line closing the header.
inline std::string getRequest(const ShareSession& session, const std::string& rest,
                              const std::string& extra = "") {
    const QUrl url(session.address());
    return "GET " + pathOf(session) + rest + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(url.port()) +
           "\r\n" + extra + "\r\n";
}

} // namespace quindle::test
