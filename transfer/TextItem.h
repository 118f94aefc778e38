#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace quindle {

// A text in the pending list is a data URL that carries the text itself, so the list and the
// sharing service hold files and texts alike and the text never touches the disk.

// The data URL of exactly these UTF-8 bytes.
QUrl textUrl(const QByteArray& utf8);
// The bytes a URL made by textUrl carries; nothing for any other URL.
std::optional<QByteArray> textOf(const QUrl& url);
// The first line with something on it, trimmed, as one line of plain text shows it: controls
// (an escape sequence's ESC, a tab) become spaces.
QString firstLine(const QString& text);

} // namespace quindle
