#pragma once

#include <QString>

namespace quindle {

// What came from outside (a phone's text, a file's name) as a terminal may show it: every
// control character but line feed and tab (C0, DEL and C1) is written as \xHH and every hidden
// format character (direction marks and overrides, zero-width characters, the line and paragraph
// separators, the byte order mark) as \u{202e}, so it can neither move the cursor, change the
// terminal nor reorder what is shown. Everything else stays as it is, a backslash included.
QString terminalSafe(const QString& text);

// The same for what must stay on one line: line feed and tab are written out too.
QString terminalLine(const QString& text);

// How `quindle receive` prints a text: a begin marker line, the text made terminal safe and a
// line break, an end marker line. Between the markers is the text plus one final line break. A
// line of the text that starts with "-" gets "- " in front, as OpenPGP's cleartext does, so no
// line of a text can pass for a marker.
QString textBlock(const QString& text);

} // namespace quindle
