/*
 * Picks the language of an answer from the raw request head, and writes a language back as a tag
 * or a cookie line. languageOfHead works on views that nextLine and nextPart shorten from the
 * front, so each call depends on what the one before it left. A lang parameter in the target ends
 * the search before any field is read. Otherwise one pass notes the fields and they are weighed
 * after it, so their order in the head does not matter.
 */
#include "http/RequestLanguage.h"

#include "http/TextParts.h"

#include <optional>

namespace quindle {

namespace {

// Without a CRLF the whole rest is the line and text becomes empty, which ends the loop in
// languageOfHead.
std::string_view nextLine(std::string_view& text) {
    const auto end = text.find("\r\n");
    const auto line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 2);
    return line;
}

// The value of name in pairs "name=value" split by separator; a pair without its value is passed over.
std::optional<std::string_view> pairValue(std::string_view pairs, std::string_view separator,
                                          std::string_view name) {
    while (!pairs.empty()) {
        std::string_view value = trimmed(nextPart(pairs, separator));
        // nextPart leaves in value what follows the first '=', so "lang=a=b" gives "a=b".
        if (nextPart(value, "=") == name && !value.empty()) return value;
    }
    return std::nullopt;
}

} // namespace

RequestLanguage languageOfHead(std::string_view head) {
    std::string_view requestLine = nextLine(head);
    nextPart(requestLine, " ");
    std::string_view target = nextPart(requestLine, " ");
    // The fragment goes first, so that "/#?lang=en" counts as having no query.
    target = target.substr(0, target.find('#'));
    if (const auto query = target.find('?'); query != std::string_view::npos)
        if (auto tag = pairValue(target.substr(query + 1), "&", "lang")) return {languageOfTag(*tag), true};

    std::optional<std::string_view> cookies;
    std::optional<std::string_view> accepted;
    while (!head.empty()) {
        std::string_view value = nextLine(head);
        const std::string_view name = nextPart(value, ":");
        if (!cookies && equalsIgnoringCase(name, "cookie")) cookies = value;
        if (!accepted && equalsIgnoringCase(name, "accept-language")) accepted = trimmed(value);
    }
    if (cookies)
        if (auto tag = pairValue(*cookies, ";", languageCookieName)) return {languageOfTag(*tag), false};
    if (accepted)
        if (auto language = languageOfAcceptLanguage(*accepted)) return {*language, false};
    return {};
}

bool isLanguageQuery(std::string_view query) {
    constexpr std::string_view name = "lang=";
    // A bare "lang=" and "lang=en&x=1" are both refused; the tag itself is not checked here.
    return query.starts_with(name) && query.size() > name.size() && query.find('&') == std::string_view::npos;
}

std::string_view languageTag(Language language) {
    switch (language) {
    case Language::simplifiedChinese:
        // Leaves for the return below, which also answers for a value outside the enumerators.
        break;
    case Language::traditionalChinese:
        return "zh-TW";
    case Language::english:
        return "en";
    }
    return "zh-CN";
}

std::string languageCookieLine(Language language) {
    return "Set-Cookie: " + std::string(languageCookieName) + "=" + std::string(languageTag(language)) +
           "; Path=/; Max-Age=31536000; SameSite=Strict";
}

} // namespace quindle
