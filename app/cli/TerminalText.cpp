/*
 * Rewrites text from outside so that a terminal shows its control and hidden characters instead of
 * obeying them. One loop over code points serves both public escapes, which differ only in whether
 * line feed and tab survive; textBlock() builds on the variant that keeps them.
 */
#include "app/cli/TerminalText.h"

#include "http/Decoding.h"

#include <QStringList>

namespace quindle {

namespace {

bool isControl(char32_t point) {
    return point < 0x20 || (point >= 0x7f && point <= 0x9f);
}

QString escaped(const QString& text, bool oneLine) {
    // Whole code points, so that a character outside the basic plane is judged as one and not as
    // two surrogates.
    const QList<uint> points = text.toUcs4();
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t point = static_cast<char32_t>(points[i]);
        const bool kept = !oneLine && (point == u'\n' || point == u'\t');
        // The neighbours go along with the character for the hidden-format test; -1 stands for the
        // start or end of the text.
        const std::int32_t previous = i > 0 ? static_cast<std::int32_t>(points[i - 1]) : -1;
        const std::int32_t next = i + 1 < points.size() ? static_cast<std::int32_t>(points[i + 1]) : -1;
        if (isControl(point) && !kept) {
            // Padded to two digits: a bell becomes \x07 and an escape \x1b.
            safe += QStringLiteral("\\x%1").arg(static_cast<uint>(point), 2, 16, QLatin1Char('0'));
        } else if (isHiddenFormat(previous, static_cast<std::int32_t>(point), next)) {
            safe += QStringLiteral("\\u{%1}").arg(static_cast<uint>(point), 0, 16);
        } else {
            safe += QString::fromUcs4(&point, 1);
        }
    }
    return safe;
}

} // namespace

QString terminalSafe(const QString& text) {
    return escaped(text, false);
}

QString terminalLine(const QString& text) {
    return escaped(text, true);
}

QString textBlock(const QString& text) {
    // Line feeds survive the escaping, so the split still finds them. "a\n-b" becomes the lines
    // "a" and "- -b".
    QStringList lines = terminalSafe(text).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.startsWith(QLatin1Char('-'))) line.prepend(QStringLiteral("- "));
    return QStringLiteral("-----BEGIN QUINDLE TEXT-----\n") + lines.join(QLatin1Char('\n')) +
           QStringLiteral("\n-----END QUINDLE TEXT-----");
}

} // namespace quindle
