#pragma once

#include <string_view>

// What the readers of header values share.
namespace quindle {

// ASCII letters compared without their case, as header names and language tags are.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Without the spaces and tabs at either end.
std::string_view trimmed(std::string_view text);

// Splits off the text before the first of the separators, leaving the rest after it.
std::string_view nextPart(std::string_view& text, std::string_view separators);

} // namespace quindle
