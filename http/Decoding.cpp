/*
 * Reads and writes UTF-8 through utf8proc, one code point at a time, and undoes percent escapes
 * with uriparser. The loops over text advance by the length nextCodePoint returns, and each
 * settles what 0 means: isUtf8 and codePoints refuse the whole text, while withHiddenFormatShown
 * copies the byte and goes on. That last walk also carries the previous code point and peeks at
 * the next, because isHiddenFormat judges a joiner by its neighbours.
 */
#include "http/Decoding.h"

#include <uriparser/Uri.h>
#include <utf8proc.h>

#include <cstdio>

namespace quindle {

// at must not lie past the end: the length would turn negative, and utf8proc then reads up to four
// bytes regardless.
std::size_t nextCodePoint(std::string_view text, std::size_t at, std::int32_t& codePoint) {
    auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at);
    utf8proc_ssize_t length =
        utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - at), &codePoint);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

bool isUtf8(std::string_view bytes) {
    std::int32_t point = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = nextCodePoint(bytes, at, point);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t codePoint) {
    utf8proc_uint8_t bytes[4];
    // Past U+10FFFF the length is 0 and nothing is appended.
    const utf8proc_ssize_t length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::optional<std::vector<std::int32_t>> codePoints(std::string_view text) {
    std::vector<std::int32_t> points;
    for (std::size_t at = 0; at < text.size();) {
        std::int32_t point = 0;
        std::size_t length = nextCodePoint(text, at, point);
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

namespace {

bool isPictograph(std::int32_t codePoint) {
    // A neighbour of -1, meaning none, gets utf8proc's default property and so is no pictograph.
    switch (utf8proc_get_property(codePoint)->boundclass) {
    case UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC:
    case UTF8PROC_BOUNDCLASS_E_BASE:
    case UTF8PROC_BOUNDCLASS_E_BASE_GAZ:
    case UTF8PROC_BOUNDCLASS_GLUE_AFTER_ZWJ:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isHiddenFormat(std::int32_t previous, std::int32_t codePoint, std::int32_t next) {
    // Handled before the ranges below, which include U+200D. Between U+1F468 and U+1F469 it is not
    // hidden; between "a" and "b" it is.
    constexpr std::int32_t zeroWidthJoiner = 0x200D;
    // A skin tone or a variation selector may stand between the pictograph and the joiner.
    if (codePoint == zeroWidthJoiner)
        return !(isPictograph(next) && (isPictograph(previous) || previous == 0xFE0F ||
                                        (previous >= 0x1F3FB && previous <= 0x1F3FF)));
    return codePoint == 0x061C || (codePoint >= 0x200B && codePoint <= 0x200F) ||
           (codePoint >= 0x2028 && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069) ||
           codePoint == 0xFEFF;
}

std::string withHiddenFormatShown(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    std::int32_t previous = -1;
    for (std::size_t at = 0; at < text.size();) {
        std::int32_t point = -1;
        const std::size_t length = nextCodePoint(text, at, point);
        if (length == 0) {
            // One bad byte is passed at a time, and it counts as no neighbour for what follows.
            shown += text[at++];
            previous = -1;
            continue;
        }
        std::int32_t next = -1;
        if (at + length < text.size() && nextCodePoint(text, at + length, next) == 0) next = -1;
        if (isHiddenFormat(previous, point, next)) {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(point));
            shown += escaped;
        } else {
            shown.append(text.substr(at, length));
        }
        previous = point;
        at += length;
    }
    return shown;
}

std::string percentDecoded(std::string_view text) {
    std::string decoded(text);
    // uriparser works in place on a C string, so it needs the terminator within the buffer.
    decoded.push_back('\0');
    const char* end = uriUnescapeInPlaceExA(decoded.data(), URI_FALSE, URI_BR_DONT_TOUCH);
    // The length comes from the returned end, not from a search for NUL: "a%00b" becomes three
    // bytes, the middle one NUL.
    decoded.resize(static_cast<std::size_t>(end - decoded.data()));
    return decoded;
}

} // namespace quindle
