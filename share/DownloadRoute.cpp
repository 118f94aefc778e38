/*
 * Decides what a request on a share is asking for, and builds the encoded pieces that links and
 * headers need. A path becomes the page or an item's index, the precondition fields give a yes or
 * no, and a Range field becomes the bytes to send. The functions share no state and open no file;
 * they work from the head, names, sizes and tags passed in. Links written with percentEncode come
 * back through routeDownload, which decodes the name and compares it with the list, so the two
 * must stay exact inverses.
 */
#include "share/DownloadRoute.h"

#include "http/Decoding.h"
#include "http/HttpDate.h"
#include "http/Messages.h"
#include "http/RequestLanguage.h"
#include "share/ShareMessages.h"

#include <charconv>
#include <optional>

namespace quindle {

namespace {

constexpr Refusal noSuchRoute{404, messages::noSuchRoute};
constexpr Refusal noSuchFile{404, messages::noSuchFile};

// attr-char of RFC 8187 beyond letters and digits.
constexpr std::string_view attrCharacters = "!#$&+-.^_`|~";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Strict: every % must start a pair of hex digits.
std::optional<std::string> percentDecode(std::string_view text) {
    // A valid escape is skipped whole, so the digits after it are not read as part of another one:
    // in "%2541" only "%25" is an escape. A cut-off "%4" fails the length test before its missing
    // digit is read.
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 3))
        if (at + 2 >= text.size() || !isHexDigit(text[at + 1]) || !isHexDigit(text[at + 2]))
            return std::nullopt;
    return percentDecoded(text);
}

// Digits only; a number too large for 64 bits reads as the largest one, which no file reaches.
std::optional<std::uint64_t> readDigits(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Anything left over refuses the text, signs and blanks included. Digits that overflow are
    // still consumed to the end, so a 30-digit number passes here and is capped below, while the
    // same number followed by a letter does not.
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) return UINT64_MAX;
    // Empty text gets this far, because its end is also its start; from_chars reports it as an
    // invalid argument.
    if (error != std::errc{}) return std::nullopt;
    return value;
}

// An item index as the page writes it: decimal, without leading zeros.
std::optional<std::uint64_t> readIndex(std::string_view text) {
    // "0" passes while "00" and "07" do not, so an item answers to one spelling of its index.
    if (text.size() > 1 && text.front() == '0') return std::nullopt;
    return readDigits(text);
}

// Folds ASCII letters only and leaves other bytes as they are, whatever the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether the If-Match list names entityTag by strong comparison: a weak tag never matches, and
// a list that cannot be read names nothing, so a resume it was meant to protect starts over.
bool namesStrongly(std::string_view list, std::optional<std::string_view> entityTag) {
    // The star holds even for an item without an entity tag.
    if (list == "*") return true;
    for (;;) {
        while (!list.empty() && (isBlank(list.front()) || list.front() == ','))
            list.remove_prefix(1);
        if (list.empty()) return false;
        const bool weak = list.starts_with("W/");
        if (weak) list.remove_prefix(2);
        if (!list.starts_with('"')) return false;
        // The search for the closing quote starts after the opening one, and commas inside the
        // quotes belong to the tag: "a,b" is one tag, not two.
        const std::size_t close = list.find('"', 1);
        if (close == std::string_view::npos) return false;
        const std::string_view candidate = list.substr(0, close + 1);
        list.remove_prefix(close + 1);
        // Tested before the comparison, so a tag with something stuck to its closing quote does
        // not count even if it matches. A match earlier in the list has already returned true by
        // then.
        if (!list.empty() && !isBlank(list.front()) && list.front() != ',') return false;
        if (!weak && entityTag && candidate == *entityTag) return true;
    }
}

} // namespace

std::variant<Refusal, DownloadRoute> routeDownload(const RequestHead& head, std::string_view prefix,
                                                   std::span<const std::string> names) {
    // The prefix must be confirmed before it is cut off below: substr throws if the path is
    // shorter than the prefix.
    if ((head.method != "GET" && head.method != "HEAD") || !head.path.starts_with(prefix)) return noSuchRoute;
    std::string_view rest = std::string_view(head.path).substr(prefix.size());
    // Only the page takes a query: its language.
    if (head.query && (!rest.empty() || !isLanguageQuery(*head.query))) return noSuchRoute;
    DownloadRoute route;
    if (!rest.empty()) {
        constexpr std::string_view files = "files/";
        if (!rest.starts_with(files)) return noSuchRoute;
        rest.remove_prefix(files.size());
        std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return noSuchRoute;
        std::string_view segment = rest.substr(slash + 1);
        // Slashes are looked for before decoding, so a name that contains one, sent as %2F, still
        // counts as a single segment.
        if (segment.empty() || segment.find('/') != std::string_view::npos) return noSuchRoute;
        std::optional<std::uint64_t> index = readIndex(rest.substr(0, slash));
        if (!index) return noSuchRoute;
        // Keeps the index within names before it is used and before it is narrowed to size_t. An
        // index too large for 64 bits arrives as the largest value and ends here too.
        if (*index >= names.size()) return noSuchFile;
        std::optional<std::string> name = percentDecode(segment);
        // Index and name must agree byte for byte, so a link whose name belongs to another item is
        // refused rather than answered with the wrong file.
        if (!name || *name != names[*index]) return noSuchFile;
        route = {DownloadRoute::Kind::item, static_cast<std::size_t>(*index)};
    }
    // Comes after routing, so an unknown address gets 404 even when the request announces a body.
    // Only the exact text "0" counts as no body.
    const std::string* length = head.header("content-length");
    if (length != nullptr && *length != "0") return Refusal{400, messages::pageWithBody};
    return route;
}

bool preconditionsHold(const std::string* ifMatch, const std::string* ifUnmodifiedSince,
                       std::optional<std::string_view> entityTag, std::optional<std::int64_t> lastModified) {
    // If-Match decides alone when present; the date field is then not looked at.
    if (ifMatch != nullptr) return namesStrongly(*ifMatch, entityTag);
    if (ifUnmodifiedSince == nullptr || !lastModified) return true;
    const std::optional<std::int64_t> since = parseHttpDate(*ifUnmodifiedSince);
    // Equal times hold: an item modified at second 1000 passes a limit of 1000 and fails one of
    // 999.
    return !since || *lastModified <= *since;
}

RangeChoice chooseRange(const std::string* range, const std::string* ifRange, std::uint64_t size,
                        std::string_view entityTag) {
    // An empty file has no byte to name, and clients that always ask for a range must still get it.
    if (range == nullptr || size == 0) return WholeBody{};
    // A resumed download of a file that changed meanwhile must start over.
    if (ifRange != nullptr && *ifRange != entityTag) return WholeBody{};
    std::string_view value = *range;
    std::size_t equals = value.find('=');
    if (equals == std::string_view::npos || !equalsIgnoringCase(value.substr(0, equals), "bytes"))
        return WholeBody{};
    value.remove_prefix(equals + 1);
    // Only the first dash splits the value. For "0-1,5-6" the second half is "1,5-6", which is not
    // a number, and so a list of ranges ends as the whole body.
    std::size_t dash = value.find('-');
    if (dash == std::string_view::npos) return WholeBody{};
    std::string_view firstText = value.substr(0, dash);
    std::string_view lastText = value.substr(dash + 1);
    if (firstText.empty()) {
        std::optional<std::uint64_t> suffix = readDigits(lastText);
        if (!suffix) return WholeBody{};
        if (*suffix == 0) return Unsatisfiable{};
        // With 2000 bytes, "-500" gives 1500 to 1999 and "-5000" gives 0 to 1999. The size is not
        // zero here, so size - 1 cannot wrap.
        return ByteRange{*suffix >= size ? 0 : size - *suffix, size - 1};
    }
    std::optional<std::uint64_t> first = readDigits(firstText);
    if (!first) return WholeBody{};
    // Stands for an open end such as "900-"; the last line cuts it to the file.
    std::uint64_t last = UINT64_MAX;
    if (!lastText.empty()) {
        std::optional<std::uint64_t> given = readDigits(lastText);
        // A reversed range is malformed and ignored, even when it also starts past the end,
        // because this is tested before the size.
        if (!given || *given < *first) return WholeBody{};
        last = *given;
    }
    if (*first >= size) return Unsatisfiable{};
    // With 1000 bytes, "900-4999" gives 900 to 999.
    return ByteRange{*first, last < size ? last : size - 1};
}

std::string percentEncode(std::string_view bytes, std::string_view keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    for (char c : bytes) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) ||
                     keep.find(c) != std::string_view::npos;
        if (plain) {
            encoded += c;
        } else {
            // Where char is signed, a byte above 0x7F is negative, and shifting it would index
            // outside the table. As unsigned, 0xE6 splits into 14 and 6 and is written "%E6".
            auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xF];
        }
    }
    return encoded;
}

std::string contentDisposition(std::string_view name) {
    std::string fallback;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        // One stand-in per character: continuation bytes of UTF-8 add nothing.
        if ((byte & 0xC0) == 0x80) continue;
        // Quotes and backslashes would end or escape the quoted string, and control bytes such as
        // line breaks have no place in a header value. A three-byte character gives one '_' from
        // its lead byte.
        fallback += byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\' && c != '%' ? c : '_';
    }
    // The two apostrophes enclose an empty language tag. An apostrophe in the name is encoded,
    // since attrCharacters leaves it out, and cannot be taken for one of them.
    return "attachment; filename=\"" + fallback + "\"; filename*=UTF-8''" +
           percentEncode(name, attrCharacters);
}

} // namespace quindle
