/*
 * Turns the head of an upload request into either the values it declares or the refusal to answer
 * it with. The three admitting functions read Content-Length through declaredLength first, so a
 * missing or malformed length is refused before the query is looked at. The query is split while
 * still raw and decoded afterwards, and a name is judged only in its decoded form, so an escaped
 * slash counts as a slash. No state is kept between calls.
 */
#include "upload/Admission.h"

#include "http/Decoding.h"
#include "http/Limits.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"

#include <utf8proc.h>

#include <charconv>
#include <limits>

namespace quindle {

namespace {

constexpr Refusal badLength{400, messages::badLength};
constexpr Refusal tooLarge{413, messages::tooLarge, messages::largestBody};
constexpr Refusal badName{400, messages::badFileName};
constexpr Refusal badPiece{400, messages::badPiece};
constexpr Refusal badTextLength{400, messages::textBadLength};
constexpr Refusal emptyText{400, messages::textEmpty};
constexpr Refusal textTooLarge{413, messages::textTooLarge};

// Line feed to carriage return and U+0085 are control characters in Unicode, not separators, so
// the category test below would miss them.
bool isSpaceOrBreak(utf8proc_int32_t point) {
    if ((point >= 0x0A && point <= 0x0D) || point == 0x85) return true;
    switch (utf8proc_category(point)) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<std::int64_t> declaredLength(std::string_view value) {
    // Read unsigned, so that a sign is refused like any other character that is not a digit.
    std::uint64_t length = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // from_chars stops quietly at the first character that is no digit, so "12a" gives 12 without
    // an error; only the comparison of end refuses it. An empty value or one past 64 bits sets
    // error.
    if (error != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    // 9223372036854775808 fits the unsigned type but is one past the signed maximum; without this
    // check the cast would turn it negative.
    if (length > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(length);
}

bool isAcceptableFileName(std::string_view name) {
    // The limit counts UTF-8 bytes, not characters: a Chinese character usually takes three.
    if (name.empty() || name.size() > limits::maxFileNameBytes) return false;
    // This also keeps out "." and "..", which name directories.
    if (name.front() == '.') return false;
    auto points = codePoints(name);
    if (!points) return false;
    if (isSpaceOrBreak(points->front()) || isSpaceOrBreak(points->back())) return false;
    if (name.find_first_of("/\\:") != std::string_view::npos) return false;
    for (auto point : *points)
        if (isControlOrFormat(point)) return false;
    return true;
}

std::variant<Refusal, std::string> fileName(std::optional<std::string_view> query) {
    // Only a raw '&' is refused: "name=a%26b" passes and gives "a&b".
    if (!query || query->find('&') != std::string_view::npos) return badName;
    auto equals = query->find('=');
    if (equals == std::string_view::npos) return badName;
    if (percentDecoded(query->substr(0, equals)) != "name") return badName;
    std::string name = percentDecoded(query->substr(equals + 1));
    if (!isAcceptableFileName(name)) return badName;
    return name;
}

std::variant<Refusal, Admission> admit(const RequestHead& head) {
    const std::string* lengthText = head.header("content-length");
    if (!lengthText) return badLength;
    auto length = declaredLength(*lengthText);
    if (!length) return badLength;
    // A body of exactly maxBodySize is still admitted.
    if (*length > limits::maxBodySize) return tooLarge;
    auto name = fileName(head.query);
    if (auto* refusal = std::get_if<Refusal>(&name)) return *refusal;
    return Admission{*length, std::move(std::get<std::string>(name))};
}

std::variant<Refusal, Piece> admitPiece(const RequestHead& head) {
    const std::string* lengthText = head.header("content-length");
    if (!lengthText) return badLength;
    auto length = declaredLength(*lengthText);
    if (!length) return badLength;
    if (!head.query) return badPiece;
    std::optional<std::string> name;
    std::optional<std::int64_t> size;
    std::optional<std::int64_t> offset;
    std::string_view rest = *head.query;
    for (;;) {
        // For the last item find gives npos and substr takes all that is left, which ends the loop
        // below. A trailing '&' leaves an empty item, refused for having no '='.
        std::string_view item = rest.substr(0, rest.find('&'));
        auto equals = item.find('=');
        if (equals == std::string_view::npos) return badPiece;
        std::string key = percentDecoded(item.substr(0, equals));
        std::string_view value = item.substr(equals + 1);
        // A key seen a second time fails its "not yet set" test and falls through to the refusal,
        // just like an unknown key.
        if (key == "name" && !name) {
            name = percentDecoded(value);
        } else if (key == "size" && !size) {
            size = declaredLength(value);
            if (!size) return badPiece;
        } else if (key == "offset" && !offset) {
            offset = declaredLength(value);
            if (!offset) return badPiece;
        } else {
            return badPiece;
        }
        if (item.size() == rest.size()) break;
        rest.remove_prefix(item.size() + 1);
    }
    if (!name || !size || !offset) return badPiece;
    if (!isAcceptableFileName(*name)) return badName;
    // Subtracting avoids the overflow that offset + length could hit, and the first test keeps the
    // difference from going negative. With size 10 and offset 8, a length of 2 passes and 3 is
    // refused.
    if (*offset > *size || *length > *size - *offset) return badPiece;
    return Piece{std::move(*name), *size, *offset, *length};
}

std::variant<Refusal, std::int64_t> admitText(const RequestHead& head) {
    const std::string* lengthText = head.header("content-length");
    if (!lengthText) return badTextLength;
    auto length = declaredLength(*lengthText);
    if (!length) return badTextLength;
    if (*length == 0) return emptyText;
    if (*length > static_cast<std::int64_t>(limits::maxTextBytes)) return textTooLarge;
    return *length;
}

} // namespace quindle
