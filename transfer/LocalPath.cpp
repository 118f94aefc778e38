/*
 * Converts between the bytes of a path, its file URL and the text shown to people, with no state
 * kept between calls. fileUrl and localPath are the two directions of one lossless conversion.
 * resolvedPath and encodedPath consult the file system, while the readable functions only produce
 * text for display.
 */
#include "transfer/LocalPath.h"

#include "files/FileName.h"
#include "files/FolderEntries.h"
#include "http/Decoding.h"
#include "net/UniqueFd.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace quindle {

QUrl fileUrl(const QByteArray& path) {
    // UTF-8 loses nothing in a QString, and the URL is then the very one Qt makes of the path.
    if (isUtf8(std::string_view(path.constData(), static_cast<std::size_t>(path.size()))))
        return QUrl::fromLocalFile(QString::fromUtf8(path));
    QUrl url;
    // For example the byte E9 in "/caf\xe9.txt" becomes "%E9". A literal % becomes "%25", so
    // localPath's decoding restores it. The default mode of setPath would take each % literally
    // and encode it a second time.
    url.setScheme(QStringLiteral("file"));
    // Percent-encoded, the path reaches QUrl as ASCII; it keeps a sequence that is not UTF-8 as
    // it is instead of decoding it.
    url.setPath(QString::fromLatin1(path.toPercentEncoding("/!$&'()*+,;=:@")), QUrl::TolerantMode);
    return url;
}

QByteArray localPath(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    // Fully encoded, the path is plain ASCII, so toLatin1 loses nothing and the decoding yields
    // the original bytes.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

QByteArray resolvedPath(const QByteArray& path) {
    std::string absolute = path.toStdString();
    if (!absolute.starts_with('/')) {
        // getcwd allocates the buffer itself, hence the free.
        std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
        absolute = std::string(current ? current.get() : "/") + "/" + absolute;
    }
    // With /home/a as working folder, "b/../c/" becomes "/home/a/c/" here and loses its last slash
    // below; the size check keeps "/" whole. The ".." goes by text alone, before any link is
    // followed.
    std::string clean = std::filesystem::path(absolute).lexically_normal().string();
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    // realpath fails when a part of the path is missing; the cleaned path then stands in.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(clean.c_str(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : QByteArray::fromStdString(clean);
}

QByteArray encodedPath(const QString& path) {
    const QByteArray plain = QFile::encodeName(path);
    struct stat info;
    // lstat does not follow a link, so a dangling link counts as found.
    if (!path.startsWith(QLatin1Char('/')) || ::lstat(plain.constData(), &info) == 0) return plain;
    QByteArray found;
    // Rebuilds the path name by name, listing a folder only where the encoded name is missing from
    // it. If "caf\xe9.txt" and "caf\xe8.txt" both decode to the wanted name, there are two matches
    // and the plain encoding is returned.
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QByteArray next = found + '/' + QFile::encodeName(name);
        if (::lstat(next.constData(), &info) != 0) {
            UniqueFd folder(
                ::open(found.isEmpty() ? "/" : found.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            FolderEntries entries(folder.get());
            QList<QByteArray> matches;
            while (const char* entry = entries.next())
                if (QFile::decodeName(entry) == name) matches.append(entry);
            if (matches.size() != 1) return plain;
            next = found + '/' + matches.first();
        }
        found = std::move(next);
    }
    return found.isEmpty() ? plain : found;
}

QString readablePath(const QByteArray& path) {
    QStringList names;
    // Split as bytes, so each name is converted on its own; "/a/b" gives an empty name, "a" and
    // "b".
    for (const QByteArray& name : path.split('/'))
        names.append(QString::fromStdString(readableName(name.toStdString())));
    return names.join(QLatin1Char('/'));
}

QString readableFileName(const QByteArray& path) {
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole path.
    return QString::fromStdString(readableName(path.mid(path.lastIndexOf('/') + 1).toStdString()));
}

} // namespace quindle
