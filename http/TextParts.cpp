/*
 * Cuts and compares text without copying: the returned views point into the caller's text, which
 * must outlive them.
 */
#include "http/TextParts.h"

#include <algorithm>
#include <cctype>

namespace quindle {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // For blank text first is npos, and substr would throw.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view nextPart(std::string_view& text, std::string_view separators) {
    const auto end = text.find_first_of(separators);
    const auto part = text.substr(0, end);
    // Drops just one separator, so "a,,b" split at "," gives "a", "" and "b".
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return part;
}

} // namespace quindle
