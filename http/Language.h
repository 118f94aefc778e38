#pragma once

#include <optional>
#include <string_view>

namespace quindle {

// The languages Quindle's texts are written in.
enum class Language { simplifiedChinese, traditionalChinese, english };

// The translation a language tag reads best in, if there is one: Chinese by its script when the
// tag names one ("zh-Hant-CN" is Traditional, "zh-Hans-TW" Simplified), else by its region (TW, HK
// and MO write Traditional, the rest and plain "zh" Simplified); any "en" is English. Case does
// not matter, and a locale name's '_', ".UTF-8" and "@modifier" are read too ("zh_TW.UTF-8").
std::optional<Language> translationOfTag(std::string_view tag);

// As above, with English for every language that has no translation of its own.
Language languageOfTag(std::string_view tag);

// The language a browser's Accept-Language header asks for: the first of its languages, by
// quality and then by order, that has a translation ("fr, zh-TW;q=0.5" reads Traditional). When
// none has, but the header names some language, English, unless the header refuses it with q=0
// (then the first Chinese it leaves acceptable). Nothing when there is no header or it names no
// language ("", "*", nothing well formed): the caller keeps its own default. Malformed items and
// "*" are passed over.
std::optional<Language> languageOfAcceptLanguage(std::string_view header);

} // namespace quindle
