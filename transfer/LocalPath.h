#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace quindle {

// A local file's path as the bytes the file system knows it by. Qt reads a path as UTF-8 and
// turns any other byte into U+FFFD, after which the file cannot be found again (a Latin-1
// "caf\xe9.txt"); a file URL keeps such bytes percent-encoded, so the pending list holds URLs
// and every path is read back from them here, never through a QString.

// The file URL of exactly these path bytes.
QUrl fileUrl(const QByteArray& path);
// The path bytes of a local file URL; empty for any other URL.
QByteArray localPath(const QUrl& url);
// Absolute (against the working folder), lexically clean, and with its links resolved where
// it still leads somewhere, so an item reached through a link and the item itself are one.
QByteArray resolvedPath(const QByteArray& path);
// The path as people read it: each name as the zip and the download page show it.
QString readablePath(const QByteArray& path);
// The bytes of an absolute path that went through Qt's decoding (as Qt's own file dialog gives
// its choice): each name that does not lead anywhere as Qt encodes it is the one entry of its
// folder that decodes to it, so a name that is not UTF-8 is found again. Where no entry or
// several decode alike, the path stays as Qt encodes it.
QByteArray encodedPath(const QString& path);
// The last name of the path, as people read it.
QString readableFileName(const QByteArray& path);

} // namespace quindle
