#pragma once

#include "http/Language.h"

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text of the layers without Qt for lupdate, which reads it as QT_TRANSLATE_NOOP: the
// text is its Simplified Chinese source, and its translations come from translations/*.ts,
// turned into a table when the program is built.
#define QUINDLE_TEXT(context, text) text

namespace quindle {

// A text marked with QUINDLE_TEXT in the given language; a text the table does not hold is
// returned as it is.
std::string_view translated(Language language, std::string_view text);

// As translated(), with %1 … %9 replaced by the arguments in order of their numbers, so that a
// language may put them where its sentence needs them.
std::string formatted(Language language, std::string_view text, std::initializer_list<std::string_view> arguments);

} // namespace quindle
