#include "app/cli/TerminalText.h"

namespace quindle {

namespace {

bool isControl(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7f && unit <= 0x9f);
}

} // namespace

QString terminalSafe(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    // Every control character is a single UTF-16 unit, never half of a pair.
    for (QChar character : text) {
        const char16_t unit = character.unicode();
        if (isControl(unit) && unit != u'\n' && unit != u'\t') {
            safe += QStringLiteral("\\x%1").arg(static_cast<int>(unit), 2, 16, QLatin1Char('0'));
        } else {
            safe += character;
        }
    }
    return safe;
}

QString textBlock(const QString& text) {
    return QStringLiteral("-----BEGIN QUINDLE TEXT-----\n") + terminalSafe(text) +
           QStringLiteral("\n-----END QUINDLE TEXT-----");
}

} // namespace quindle
