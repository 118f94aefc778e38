/*
 * Carries a text inside a data URL and gets it back: textUrl puts a fixed prefix before the
 * percent-encoded bytes, and textOf demands that same prefix before decoding the rest. For
 * display, firstLine reduces a text to one line.
 */
#include "transfer/TextItem.h"

namespace quindle {

namespace {

constexpr QByteArrayView textPrefix = "data:text/plain;charset=utf-8,";

} // namespace

QUrl textUrl(const QByteArray& utf8) {
    // Everything but unreserved characters percent-encoded: QUrl keeps every byte as it is.
    return QUrl::fromEncoded(textPrefix.toByteArray() + utf8.toPercentEncoding(), QUrl::StrictMode);
}

std::optional<QByteArray> textOf(const QUrl& url) {
    if (url.scheme() != QLatin1String("data")) return std::nullopt;
    const QByteArray encoded = url.toEncoded(QUrl::FullyEncoded);
    if (!encoded.startsWith(textPrefix)) return std::nullopt;
    return QByteArray::fromPercentEncoding(encoded.mid(textPrefix.size()));
}

QString firstLine(const QString& text) {
    // For "\n\t\nHi\tyou" the first two lines trim to nothing, so "Hi you" is returned.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString shown;
        shown.reserve(line.size());
        for (QChar c : line)
            shown += c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
        shown = shown.trimmed();
        if (!shown.isEmpty()) return shown;
    }
    return {};
}

} // namespace quindle
