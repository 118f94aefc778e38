#pragma once

#include <QString>

namespace quindle {

// A text from a phone as a terminal may show it: every control character except line feed and
// tab (C0, DEL and C1) is written as \xHH, so the text can neither move the cursor nor change
// the terminal. Everything else stays as it is, a backslash included.
QString terminalSafe(const QString& text);

// How `quindle receive` prints a text: a begin marker line, the text made terminal safe and a
// line break, an end marker line. Between the markers is the text plus one final line break.
QString textBlock(const QString& text);

} // namespace quindle
