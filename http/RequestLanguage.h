#pragma once

#include "http/Language.h"

#include <string>
#include <string_view>

namespace quindle {

// The language a request's answers speak.
struct RequestLanguage {
    Language language = Language::simplifiedChinese;
    // Picked on the page by ?lang=: the answer to the page keeps it in the browser.
    bool chosen = false;
    bool operator==(const RequestLanguage&) const = default;
};

// The cookie that keeps a language picked on a page; per host, so both servers of this computer
// read it, and every later request of the page carries it.
inline constexpr std::string_view languageCookieName = "quindle-lang";

// Read from the head as it came (without its terminator), before any check, so that a refused
// head is answered in it too: the target's "lang" parameter, else the cookie, else
// Accept-Language, else Simplified Chinese; the first of a repeated field counts. Never fails.
RequestLanguage languageOfHead(std::string_view head);

// The one query a page takes: "lang=" and a tag, as the page's switch links to it.
bool isLanguageQuery(std::string_view query);

// "zh-CN", "zh-TW" or "en": the page's lang attribute, ?lang= and the cookie's value.
std::string_view languageTag(Language language);

// The answer line that keeps a picked language for a year.
std::string languageCookieLine(Language language);

} // namespace quindle
