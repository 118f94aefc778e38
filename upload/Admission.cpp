#include "upload/Admission.h"

#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"

#include <uriparser/Uri.h>
#include <utf8proc.h>

#include <limits>
#include <vector>

namespace quindle {

namespace {

constexpr Refusal badLength{400, messages::badLength};
constexpr Refusal tooLarge{413, messages::tooLarge};
constexpr Refusal badName{400, messages::badFileName};

// Decodes %XX escapes and nothing else. The returned end keeps a decoded NUL,
// which a C-string reading would silently cut the name at.
std::string percentDecoded(std::string_view part) {
    std::string text(part);
    text.push_back('\0');
    const char* end = uriUnescapeInPlaceExA(text.data(), URI_FALSE, URI_BR_DONT_TOUCH);
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

// Strict UTF-8 to code points; nullopt for any malformed, overlong or surrogate sequence.
std::optional<std::vector<utf8proc_int32_t>> codePoints(std::string_view bytes) {
    std::vector<utf8proc_int32_t> points;
    auto* at = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(bytes.size());
    while (left > 0) {
        utf8proc_int32_t point = 0;
        utf8proc_ssize_t used = utf8proc_iterate(at, left, &point);
        if (used <= 0) return std::nullopt;
        points.push_back(point);
        at += used;
        left -= used;
    }
    return points;
}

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

bool isControlOrFormat(utf8proc_int32_t point) {
    auto category = utf8proc_category(point);
    return category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF;
}

} // namespace

std::optional<std::int64_t> declaredLength(std::string_view value) {
    if (value.empty()) return std::nullopt;
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t length = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        if (length > (largest - digit) / 10) return std::nullopt;
        length = length * 10 + digit;
    }
    return length;
}

bool isAcceptableFileName(std::string_view name) {
    if (name.empty() || name.size() > limits::maxFileNameBytes) return false;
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
    if (*length > limits::maxBodySize) return tooLarge;
    auto name = fileName(head.query);
    if (auto* refusal = std::get_if<Refusal>(&name)) return *refusal;
    return Admission{*length, std::move(std::get<std::string>(name))};
}

} // namespace quindle
