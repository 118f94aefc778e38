/*
 * Wraps utf8proc and uriparser so that callers deal in string views and byte counts.
 */
#include "http/Decoding.h"

#include <uriparser/Uri.h>
#include <utf8proc.h>

namespace quindle {

std::size_t nextCodePoint(std::string_view text, std::size_t at, std::int32_t& codePoint) {
    auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at);
    // Errors come back negative and are folded into 0, the answer at the end of the text too.
    utf8proc_ssize_t length = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - at), &codePoint);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

std::optional<std::vector<std::int32_t>> codePoints(std::string_view text) {
    std::vector<std::int32_t> points;
    for (std::size_t at = 0; at < text.size();) {
        std::int32_t point = 0;
        std::size_t length = nextCodePoint(text, at, point);
        // Going on with a length of 0 would loop here forever. The points read so far are dropped.
        if (length == 0) return std::nullopt;
        points.push_back(point);
        at += length;
    }
    return points;
}

bool isControlOrFormat(std::int32_t codePoint) {
    auto category = utf8proc_category(codePoint);
    return category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF;
}

std::string percentDecoded(std::string_view text) {
    std::string decoded(text);
    decoded.push_back('\0');
    const char* end = uriUnescapeInPlaceExA(decoded.data(), URI_FALSE, URI_BR_DONT_TOUCH);
    // "a%20b" shrinks from 5 bytes to 3. The length comes from the returned end, not from a search
    // for a NUL, so a decoded %00 stays while the added terminator goes.
    decoded.resize(static_cast<std::size_t>(end - decoded.data()));
    return decoded;
}

} // namespace quindle
