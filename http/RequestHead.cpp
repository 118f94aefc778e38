/*
 * Turns the raw text of a request head into a RequestHead, or into the Refusal for the first check
 * it fails. validateHead() splits the text into views, checks the request line and each field,
 * then compares the host and origin fields with the server's authority, and only at the end parses
 * the target and looks for the token's prefix. What it returns is copied out of the input, so an
 * accepted head doesn't depend on the caller's buffer.
 */
#include "http/RequestHead.h"

#include "http/Decoding.h"
#include "http/Messages.h"

#include <uriparser/Uri.h>
#include <utf8proc.h>

#include <cstdint>
#include <unordered_set>

namespace quindle {

namespace {

constexpr Refusal badHeader{400, messages::badHeader};
constexpr Refusal badRequestLine{400, messages::badRequestLine};
constexpr Refusal duplicateHeader{400, messages::duplicateHeader};
constexpr Refusal originRefused{403, messages::originRefused};
constexpr Refusal unsupportedTransfer{400, messages::unsupportedTransfer};
constexpr Refusal linkInvalid{403, messages::linkInvalid};

// The characters a field name may hold. A space isn't among them, so "Host : x" is refused rather
// than trimmed.
constexpr std::string_view tokenCharacters =
    "!#$%&'*+-.^_`|~0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Covers the tab and every Unicode space separator, such as the no-break space U+00A0, not just
// the ASCII space.
bool isWhitespace(std::int32_t codePoint) {
    return codePoint == 0x09 || utf8proc_category(codePoint) == UTF8PROC_CATEGORY_ZS;
}

// Steps by whole code points and remembers where the first and last visible ones lie. For " a b "
// begin becomes 1 and end 4, which gives "a b"; with nothing but whitespace begin stays at the
// size and end at 0, so the result is empty.
std::string_view trimWhitespace(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::int32_t codePoint;
        std::size_t length = nextCodePoint(text, at, codePoint);
        if (!isWhitespace(codePoint)) {
            if (begin == text.size()) begin = at;
            end = at + length;
        }
        at += length;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string_view{};
}

bool containsControlOrFormat(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::int32_t codePoint;
        at += nextCodePoint(text, at, codePoint);
        if (isControlOrFormat(codePoint)) return true;
    }
    return false;
}

// Gives at least one piece, even for empty text, so callers may use front() unchecked.
// Neighbouring separators give an empty piece between them, and the pieces are views into text.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + separator.size());
    }
}

// Only ASCII letters change, whatever the locale.
std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Fills path and query from the target; false when the target is not a plain
// origin-form reference.
bool splitTarget(RequestHead& head) {
    const char* first = head.target.data();
    const char* afterLast = first + head.target.size();
    UriUriA uri;
    if (uriParseSingleUriExA(&uri, first, afterLast, nullptr) != URI_SUCCESS) return false;
    // An empty fragment still has a position, so a bare '#' counts as one.
    bool plain =
        uri.scheme.first == nullptr && uri.hostText.first == nullptr && uri.fragment.first == nullptr;
    const char* pathEnd = afterLast;
    if (plain && uri.query.first != nullptr) {
        // The query range begins after the '?', so one step back ends the path before it:
        // "/abc/x?l=1" gives the path "/abc/x" and the query "l=1".
        pathEnd = uri.query.first - 1;
        head.query.emplace(uri.query.first, uri.query.afterLast);
    }
    // The parser's members are released on both outcomes. The path can still be copied afterwards
    // because its pointers lead into head.target, not into uri.
    uriFreeUriMembersA(&uri);
    if (!plain) return false;
    head.path.assign(first, pathEnd);
    return true;
}

} // namespace

std::variant<Refusal, RequestHead> validateHead(std::string_view text, std::string_view authority,
                                                std::string_view prefix) {
    // Strict UTF-8 refuses overlong forms, surrogates and code points past U+10FFFF, so a head that
    // passes is exactly what a strict decoder accepts.
    if (!isUtf8(text) || text.find('\0') != std::string_view::npos) return badHeader;

    std::vector<std::string_view> lines = split(text, "\r\n");

    std::vector<std::string_view> requestLine = split(lines.front(), " ");
    // Exactly three pieces means that a doubled space is refused, as it adds an empty fourth. A
    // target starting with two slashes would name a host instead of a path. The method itself is
    // not judged here.
    if (requestLine.size() != 3 || requestLine[2] != "HTTP/1.1" || !requestLine[1].starts_with("/") ||
        requestLine[1].starts_with("//"))
        return badRequestLine;

    RequestHead head;
    head.method = requestLine[0];
    head.target = requestLine[1];

    // A set keeps a head packed with thousands of short fields from costing quadratic time.
    std::unordered_set<std::string> seen;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Only the first colon separates, so "Host: name:8080" keeps its port in the value.
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return badHeader;
        std::string_view name = line.substr(0, colon);
        if (name.find_first_not_of(tokenCharacters) != std::string_view::npos) return badHeader;
        std::string lowerName = lowerAscii(name);
        // Names are compared in lower case, so "Host" and "host" count as duplicates.
        if (!seen.insert(lowerName).second) return duplicateHeader;
        std::string_view value = trimWhitespace(line.substr(colon + 1));
        // Looked for after trimming, so a tab around the value does no harm.
        if (containsControlOrFormat(value)) return badHeader;
        head.headers.emplace_back(std::move(lowerName), std::string(value));
    }

    const std::string* host = head.header("host");
    if (host == nullptr || *host != authority) return originRefused;
    if (const std::string* origin = head.header("origin");
        origin != nullptr &&
        (!origin->starts_with("http://") || std::string_view(*origin).substr(7) != authority))
        return originRefused;
    // Browsers send this field themselves; "same-site" and "cross-site" are refused, and a client
    // that leaves it out passes.
    if (const std::string* site = head.header("sec-fetch-site");
        site != nullptr && *site != "same-origin" && *site != "none")
        return originRefused;

    // Mere presence refuses, whatever the value.
    if (head.header("transfer-encoding") != nullptr || head.header("expect") != nullptr)
        return unsupportedTransfer;

    // splitTarget() must run first, as it fills the path. The prefix is compared with the path as
    // sent, so a percent-encoded spelling of the token doesn't match, nor does the token without
    // its closing slash.
    if (!splitTarget(head) || !head.path.starts_with(prefix)) return linkInvalid;
    return head;
}

} // namespace quindle
