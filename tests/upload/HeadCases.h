/*
 * Pairs HTTP request heads with the route each must reach or the refusal it must draw, and turns a
 * row's pattern into real request text. A row's head goes through renderHead with the caller's
 * authority and prefix, and the outcome is then held against the row's expected value. The groups
 * of rows follow the order in which faults win: encoding, request line, header syntax, host and
 * origin, transfer codings, token, route, and last a body on the page. A new row with one fault
 * must therefore be sound in every earlier group, or an earlier refusal will hide the fault it is
 * meant to show.
 */
#pragma once

// Request heads and the answer each must get, shared by the table test of the
// head checks and by tests that feed the same heads through a live connection.
// Heads carry no terminator and use three placeholders, filled by renderHead:
// {authority} (address ":" port), {address}, {port}, {prefix} ("/" token "/")
// and {token}.

#include "http/Messages.h"
#include "upload/UploadMessages.h"
#include "http/Refusal.h"
#include "upload/Route.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quindle::headcases {

using namespace std::string_view_literals;

// Holds views and a small variant but no text of its own. The rows below point at string literals,
// which live as long as the program; a row built from a temporary std::string would be left
// dangling.
struct HeadCase {
    std::string_view label;
    // A pattern holding U+0000 must be written with the sv suffix, which keeps the literal's full
    // length. A plain literal converts by searching for the first zero byte, so "GET {prefix}\0
    // HTTP/1.1" would shrink to "GET {prefix}" and test a different fault.
    std::string_view head;
    // The alternative held tells whether the head is accepted: a UploadRoute means it passes all
    // the head checks and names where it goes, a Refusal means it is turned away with that answer.
    std::variant<Refusal, UploadRoute> expected;
};

// Fills a pattern in one left-to-right pass and returns a string that owns its bytes, so the
// arguments need not outlive the call. With authority "host:8080" and prefix "/abc/", the pattern
// "POST {prefix}upload HTTP/1.1" becomes "POST /abc/upload HTTP/1.1". Every other byte, including
// zero bytes, malformed UTF-8 and an unknown name in braces, is copied as it stands.
inline std::string renderHead(std::string_view pattern, std::string_view authority, std::string_view prefix) {
    // Drops the first and last character, so "/abc/" of five characters gives the three of "abc".
    // The prefix must have its slash at both ends; an empty one makes substr throw
    // std::out_of_range.
    std::string_view token = prefix.substr(1, prefix.size() - 2);
    // Searches from the end because the port follows the last colon, which keeps an address that
    // itself has colons in one piece. In "host:8080" the colon is at 4, so the address is the
    // first four characters and the port starts at 5. The authority must contain a colon: without
    // one, colon is npos, colon + 1 wraps to 0, and address and port both become the whole text.
    std::size_t colon = authority.rfind(':');
    std::string_view address = authority.substr(0, colon);
    std::string_view port = authority.substr(colon + 1);
    std::string out;
    // Each pass removes either one whole placeholder or one character from the front of the
    // pattern, so the loop always ends. An empty pattern skips it and yields an empty head, which
    // the "empty head" row depends on.
    while (!pattern.empty()) {
        // Declared inside the loop so that each position starts with no match; a name kept from an
        // earlier pass would insert its value again in place of ordinary text.
        std::string_view name;
        std::string_view value;
        // The order of the pairs doesn't matter and no break is needed: each name ends with its
        // closing brace, so no name is the beginning of another and at most one can match at a
        // position.
        for (auto [n, v] : {std::pair{"{authority}"sv, authority},
                            {"{address}"sv, address},
                            {"{port}"sv, port},
                            {"{prefix}"sv, prefix},
                            {"{token}"sv, token}})
            if (pattern.starts_with(n)) name = n, value = v;
        // The name is tested and not the value, because a value may be empty: the authority
        // "host:" gives an empty port, and its placeholder must still be removed.
        if (!name.empty()) {
            // The value goes straight to the output and is not scanned again, so braces inside an
            // argument are never taken for a placeholder.
            out += value;
            pattern.remove_prefix(name.size());
        } else {
            out += pattern.front();
            pattern.remove_prefix(1);
        }
    }
    return out;
}

// Shared by two groups: broken encoding anywhere in the head, and malformed header lines. That is
// why a lone E9 byte in the target gets this answer and not badRequestLine, while a well-formed
// non-ASCII letter there gets as far as linkInvalid. Five of these refusals carry status 400, so
// the status alone doesn't tell which check decided; the message does.
inline constexpr Refusal badHeader{400, messages::badHeader};
// Covers the shape of the line, not the method. " {prefix} HTTP/1.1" still has three pieces, the
// first one empty, so it passes here and ends as noSuchRoute, as lower-case "get" does.
inline constexpr Refusal badRequestLine{400, messages::badRequestLine};
// Names are compared without regard to case, and fields that are otherwise ignored count too. This
// check and the line syntax share one group in which the earlier line decides: "X: 1", "x: 2",
// "NoColon" gives this refusal, but with "NoColon" first the answer is badHeader.
inline constexpr Refusal duplicateHeader{400, messages::duplicateHeader};
inline constexpr Refusal originRefused{403, messages::originRefused};
// The presence of the field is enough: an empty Transfer-Encoding is refused just like "chunked",
// and on the page as well as on an upload.
inline constexpr Refusal unsupportedTransfer{400, messages::unsupportedTransfer};
// The target is judged as sent, with no percent-decoding and no removal of dot segments, so
// "/x/.." before a correct prefix fails. Characters not allowed in a target, such as a bare "#",
// "|" or "%zz", also end here even when the token is right.
inline constexpr Refusal linkInvalid{403, messages::linkInvalid};
// Content-Length is judged as text: "0" or no field at all is accepted for the page, while "00"
// and an empty value are refused although neither announces any bytes. The route is settled first,
// so "{prefix}?x" with Content-Length 5 is noSuchRoute.
inline constexpr Refusal pageWithBody{400, messages::pageWithBody};
// Reached only with the right token. The page path takes no query, not even a bare "?", whereas
// the upload path without one still routes, its query being left to a later step.
inline constexpr Refusal noSuchRoute{404, messages::noSuchRoute};

// Every row names one fault (or one accepted shape); rows whose label starts
// with "precedence" carry two faults of different groups, and the earlier
// group must decide.
inline const std::vector<HeadCase> headCases = {
    // Accepted.
    {"page with Host only", "GET {prefix} HTTP/1.1\r\nHost: {authority}", UploadRoute::page},
    {"page as a browser opens it",
     "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nUser-Agent: Mozilla/5.0 (Linux; Android 14)\r\n"
     "Accept: text/html,*/*;q=0.8\r\nSec-Fetch-Site: none\r\nSec-Fetch-Mode: navigate",
     UploadRoute::page},
    {"page with Content-Length 0", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nContent-Length: 0",
     UploadRoute::page},
    {"page with an empty field value", "GET {prefix} HTTP/1.1\r\nX-Empty:\r\nHost: {authority}",
     UploadRoute::page},
    {"Host value with a trailing tab", "GET {prefix} HTTP/1.1\r\nHost:\t{authority}\t", UploadRoute::page},
    {"Host value padded with no-break and ideographic spaces",
     "GET {prefix} HTTP/1.1\r\nHost:\u00a0{authority}\u3000", UploadRoute::page},
    {"field name in any case", "GET {prefix} HTTP/1.1\r\nhOsT: {authority}", UploadRoute::page},
    {"upload as the page sends it",
     "POST {prefix}upload?name=a.jpg HTTP/1.1\r\nHost: {authority}\r\nOrigin: http://{authority}\r\n"
     "Sec-Fetch-Site: same-origin\r\nContent-Type: application/octet-stream\r\nContent-Length: 5",
     UploadRoute::upload},
    {"upload without a query still routes to admission", "POST {prefix}upload HTTP/1.1\r\nHost: {authority}",
     UploadRoute::upload},
    {"text as the page sends it",
     "POST {prefix}text HTTP/1.1\r\nHost: {authority}\r\nOrigin: http://{authority}\r\n"
     "Sec-Fetch-Site: same-origin\r\nContent-Type: text/plain;charset=UTF-8\r\nContent-Length: 5",
     UploadRoute::text},

    // Encoding.
    {"lone E9 byte in a field value", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX-Name: caf\xe9",
     badHeader},
    {"lone E9 byte in the target", "GET {prefix}\xe9 HTTP/1.1\r\nHost: {authority}", badHeader},
    {"overlong encoding of a slash", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: \xc0\xaf", badHeader},
    {"encoded surrogate", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: \xed\xa0\x80", badHeader},
    {"code point past U+10FFFF", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: \xf4\x90\x80\x80",
     badHeader},
    {"sequence cut short at the end", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: \xe4\xb8", badHeader},
    {"U+0000 in a field value", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: a\0b"sv, badHeader},
    {"U+0000 in the request line", "GET {prefix}\0 HTTP/1.1\r\nHost: {authority}"sv, badHeader},

    // Request line.
    {"version HTTP/1.0", "GET {prefix} HTTP/1.0\r\nHost: {authority}", badRequestLine},
    {"version in lower case", "GET {prefix} http/1.1\r\nHost: {authority}", badRequestLine},
    {"two spaces after the method", "GET  {prefix} HTTP/1.1\r\nHost: {authority}", badRequestLine},
    {"trailing space", "GET {prefix} HTTP/1.1 \r\nHost: {authority}", badRequestLine},
    {"two pieces", "GET {prefix}\r\nHost: {authority}", badRequestLine},
    {"empty head", "", badRequestLine},
    {"absolute-form target", "GET http://{authority}{prefix} HTTP/1.1\r\nHost: {authority}", badRequestLine},
    {"asterisk target", "OPTIONS * HTTP/1.1\r\nHost: {authority}", badRequestLine},
    {"target beginning with two slashes", "GET //{authority}{prefix} HTTP/1.1\r\nHost: {authority}",
     badRequestLine},
    {"lone LF does not end the request line", "GET {prefix} HTTP/1.1\nHost: {authority}", badRequestLine},
    {"percent-encoded leading slash", "GET %2F{token}/ HTTP/1.1\r\nHost: {authority}", badRequestLine},
    {"tab instead of a space", "GET\t{prefix} HTTP/1.1\r\nHost: {authority}", badRequestLine},

    // Header syntax.
    {"line without a colon", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nNoColon", badHeader},
    {"empty name", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\n: value", badHeader},
    {"space between name and colon", "GET {prefix} HTTP/1.1\r\nHost : {authority}", badHeader},
    {"folded continuation line", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX-A: a\r\n  b", badHeader},
    {"folded continuation line with a colon", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\n\tX-B: b",
     badHeader},
    {"non-token character in the name", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX(A): a", badHeader},
    {"non-ASCII letter in the name", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX-\u00e9: a", badHeader},
    {"tab inside a value", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: a\tb", badHeader},
    {"lone CR inside a value", "GET {prefix} HTTP/1.1\r\nHost: {authority}\rX: y", badHeader},
    {"U+0001 in a value", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: a\x01", badHeader},
    {"U+007F in a value", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: a\x7f", badHeader},
    {"U+0085 in a value", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: a\u0085b", badHeader},
    {"zero-width space in a value", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: a\u200bb", badHeader},
    {"right-to-left override in a value", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: \u202eab",
     badHeader},
    {"byte order mark after the trimmed space", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: \ufeffa",
     badHeader},
    {"HOST and Host", "GET {prefix} HTTP/1.1\r\nHOST: {authority}\r\nHost: {authority}", duplicateHeader},
    {"host and Host", "GET {prefix} HTTP/1.1\r\nhost: {authority}\r\nHost: {authority}", duplicateHeader},
    {"repeated ignored field", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nAccept: a\r\naccept: a",
     duplicateHeader},
    {"line without a colon before a repeated field",
     "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nNoColon\r\nX: 1\r\nx: 2", badHeader},
    {"repeated field before a line without a colon",
     "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nX: 1\r\nx: 2\r\nNoColon", duplicateHeader},

    // Host, origin and fetch site.
    {"no Host", "GET {prefix} HTTP/1.1\r\nAccept: */*", originRefused},
    {"Host localhost with the port", "GET {prefix} HTTP/1.1\r\nHost: localhost:{port}", originRefused},
    {"Host without the port", "GET {prefix} HTTP/1.1\r\nHost: {address}", originRefused},
    {"empty Host", "GET {prefix} HTTP/1.1\r\nHost:", originRefused},
    {"Host with a trailing dot", "GET {prefix} HTTP/1.1\r\nHost: {authority}.", originRefused},
    {"line separator is not trimmed from Host", "GET {prefix} HTTP/1.1\r\nHost: {authority}\u2028",
     originRefused},
    {"Origin null", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nOrigin: null", originRefused},
    {"Origin over https", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nOrigin: https://{authority}",
     originRefused},
    {"Origin with a trailing slash",
     "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nOrigin: http://{authority}/", originRefused},
    {"Origin HTTP in capitals", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nOrigin: HTTP://{authority}",
     originRefused},
    {"Sec-Fetch-Site cross-site", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nSec-Fetch-Site: cross-site",
     originRefused},
    {"Sec-Fetch-Site same-site", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nSec-Fetch-Site: same-site",
     originRefused},
    {"Sec-Fetch-Site Same-Origin",
     "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nSec-Fetch-Site: Same-Origin", originRefused},

    // Transfer codings.
    {"Expect 100-continue on an upload",
     "POST {prefix}upload?name=a HTTP/1.1\r\nHost: {authority}\r\nContent-Length: 5\r\nExpect: 100-continue",
     unsupportedTransfer},
    {"Transfer-Encoding chunked on the page",
     "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nTransfer-Encoding: chunked", unsupportedTransfer},
    {"empty Transfer-Encoding",
     "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nTransfer-Encoding:", unsupportedTransfer},

    // Target and token.
    {"favicon", "GET /favicon.ico HTTP/1.1\r\nHost: {authority}", linkInvalid},
    {"page path without its final slash", "GET /{token} HTTP/1.1\r\nHost: {authority}", linkInvalid},
    {"another token", "GET /00000000000000000000000000000000/ HTTP/1.1\r\nHost: {authority}", linkInvalid},
    {"bare root", "GET / HTTP/1.1\r\nHost: {authority}", linkInvalid},
    {"target ending in a bare number sign", "GET {prefix}# HTTP/1.1\r\nHost: {authority}", linkInvalid},
    {"fragment after a query", "GET {prefix}upload?name=a#x HTTP/1.1\r\nHost: {authority}", linkInvalid},
    {"dot segment back into the prefix is not removed", "GET /x/..{prefix} HTTP/1.1\r\nHost: {authority}",
     linkInvalid},
    {"percent-encoded token is not decoded", "GET /%2F{token}/ HTTP/1.1\r\nHost: {authority}", linkInvalid},
    {"vertical bar unencoded", "GET {prefix}a|b HTTP/1.1\r\nHost: {authority}", linkInvalid},
    {"malformed percent escape", "GET {prefix}%zz HTTP/1.1\r\nHost: {authority}", linkInvalid},
    {"raw non-ASCII letter in the target", "GET {prefix}\u4e2d HTTP/1.1\r\nHost: {authority}", linkInvalid},

    // Route.
    {"page with a query", "GET {prefix}?x=1 HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"page with an empty query", "GET {prefix}? HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"page with an empty language", "GET {prefix}?lang= HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"GET of the upload path", "GET {prefix}upload?name=a HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"POST of the page path", "POST {prefix} HTTP/1.1\r\nHost: {authority}\r\nContent-Length: 5",
     noSuchRoute},
    {"HEAD of the page", "HEAD {prefix} HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"PUT of the upload path", "PUT {prefix}upload?name=a HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"lower-case get", "get {prefix} HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"empty method", " {prefix} HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"other path under the prefix", "GET {prefix}index.html HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"upload path with a trailing slash", "POST {prefix}upload/ HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"GET of the text path", "GET {prefix}text HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"text path with a trailing slash", "POST {prefix}text/ HTTP/1.1\r\nHost: {authority}", noSuchRoute},
    {"dot segment under the prefix is not removed", "GET {prefix}x/.. HTTP/1.1\r\nHost: {authority}",
     noSuchRoute},
    {"page with Content-Length 5", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nContent-Length: 5",
     pageWithBody},
    {"page with Content-Length 00", "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nContent-Length: 00",
     pageWithBody},
    {"page with an empty Content-Length",
     "GET {prefix} HTTP/1.1\r\nHost: {authority}\r\nContent-Length:", pageWithBody},

    // Precedence of the groups.
    {"precedence: encoding over request line", "GET {prefix} HTTP/1.0\r\nX: \xe9", badHeader},
    {"precedence: request line over header syntax", "GET {prefix} HTTP/1.0\r\nNoColon", badRequestLine},
    {"precedence: header syntax over host", "GET {prefix} HTTP/1.1\r\nX : y", badHeader},
    {"precedence: repeated field over host", "GET {prefix} HTTP/1.1\r\nX: 1\r\nX: 2", duplicateHeader},
    {"precedence: host over transfer codings",
     "GET {prefix} HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked", originRefused},
    {"precedence: origin over transfer codings",
     "POST {prefix}upload HTTP/1.1\r\nHost: {authority}\r\nOrigin: http://evil.example\r\nExpect: "
     "100-continue",
     originRefused},
    {"precedence: fetch site over transfer codings",
     "POST {prefix}upload HTTP/1.1\r\nHost: {authority}\r\nSec-Fetch-Site: cross-site\r\nExpect: "
     "100-continue",
     originRefused},
    {"precedence: foreign origin over wrong token",
     "POST /ffffffffffffffffffffffffffffffff/upload HTTP/1.1\r\nHost: {authority}\r\nOrigin: "
     "http://evil.example",
     originRefused},
    {"precedence: transfer codings over wrong token",
     "GET /favicon.ico HTTP/1.1\r\nHost: {authority}\r\nTransfer-Encoding: chunked", unsupportedTransfer},
    {"precedence: token over route", "HEAD /favicon.ico HTTP/1.1\r\nHost: {authority}", linkInvalid},
    {"precedence: route over page body", "GET {prefix}?x HTTP/1.1\r\nHost: {authority}\r\nContent-Length: 5",
     noSuchRoute},
};

} // namespace quindle::headcases
