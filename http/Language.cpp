/*
 * Picks one of three translations from a language tag, a locale name or an Accept-Language header.
 * For a header, itemsOf keeps the well-formed ranges with their weights, languageOfAcceptLanguage
 * sorts them by weight, and translationOfTag judges them one by one. The parsing loops have
 * nextPart cut pieces off the front of a view until it is empty. No text is copied, so the items
 * are good only as long as the header's characters.
 */
#include "http/Language.h"

#include "http/TextParts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace quindle {
namespace {

bool allOf(std::string_view text, int (*test)(int)) {
    // Empty text fails. The cast matters because the isalpha family is undefined for negative char
    // values.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

// A tag as a header writes it: subtags of one to eight letters and digits, the first all letters.
bool wellFormed(std::string_view tag) {
    bool first = true;
    while (true) {
        const auto subtag = nextPart(tag, "-");
        // Length and kind are tested before the end is, so an empty tag fails here. "zh-TW"
        // passes, while "1a" fails on its first subtag.
        if (subtag.size() > 8 || !allOf(subtag, first ? isalpha : isalnum)) return false;
        first = false;
        if (tag.empty()) return true;
    }
}

// A weight as HTTP writes it, in thousandths: "0", "0.5", "1.000"; nothing for "1.5" or "high".
std::optional<int> thousandths(std::string_view value) {
    // Five characters hold the longest weight: a digit, a point and three decimals.
    if (value.empty() || value.size() > 5 || (value[0] != '0' && value[0] != '1')) return std::nullopt;
    const int whole = value[0] - '0';
    if (value.size() == 1) return whole * 1000;
    // The single-digit case has returned by now, so substr(2) cannot start past the end. "0."
    // leaves an empty fraction and counts as 0.
    const auto fraction = value.substr(2);
    if (value[1] != '.' || (!fraction.empty() && !allOf(fraction, isdigit))) return std::nullopt;
    int digits = 0;
    std::from_chars(fraction.data(), fraction.data() + fraction.size(), digits);
    // Missing decimals count as zeros: "0.5" reads 5 and grows to 500, "0.05" also reads 5 but
    // grows to 50.
    for (auto n = fraction.size(); n < 3; ++n)
        digits *= 10;
    if (whole == 1 && digits != 0) return std::nullopt;
    return whole * 1000 + digits;
}

// One language range, a view into the header, with its weight from 0 to 1000.
struct Item {
    std::string_view range;
    int quality;
};

// The header's well-formed items; "zh-TW;q=abc" or "zh-TW;level=1" is no item at all.
std::vector<Item> itemsOf(std::string_view header) {
    std::vector<Item> items;
    while (!header.empty()) {
        auto item = nextPart(header, ",");
        const auto range = trimmed(nextPart(item, ";"));
        if (range.empty() || (range != "*" && !wellFormed(range))) continue;
        // The full weight holds when no parameter follows. A repeated q replaces the one before
        // it, and the first faulty parameter drops the item.
        std::optional<int> quality = 1000;
        while (quality && !item.empty()) {
            const auto parameter = trimmed(nextPart(item, ";"));
            const auto equals = parameter.find('=');
            if (equals == std::string_view::npos ||
                !equalsIgnoringCase(trimmed(parameter.substr(0, equals)), "q"))
                quality = std::nullopt;
            else
                quality = thousandths(trimmed(parameter.substr(equals + 1)));
        }
        if (quality) items.push_back({range, *quality});
    }
    return items;
}

} // namespace

std::optional<Language> translationOfTag(std::string_view tag) {
    // "zh_TW.UTF-8" becomes "zh_TW"; without either mark the whole tag stays.
    tag = tag.substr(0, tag.find_first_of(".@"));
    std::string_view rest = tag;
    const auto primary = nextPart(rest, "-_");
    if (equalsIgnoringCase(primary, "en")) return Language::english;
    if (!equalsIgnoringCase(primary, "zh")) return std::nullopt;
    // Remembered rather than returned, since a script subtag further on still outranks it. Subtags
    // of other shapes are passed over: "zh-yue-HK" gets its answer from HK.
    std::optional<Language> byRegion;
    while (!rest.empty()) {
        const auto subtag = nextPart(rest, "-_");
        // A single letter starts an extension or private use; nothing after it says the script.
        if (subtag.size() == 1) break;
        if (subtag.size() == 4 && allOf(subtag, isalpha)) {
            if (equalsIgnoringCase(subtag, "Hant")) return Language::traditionalChinese;
            if (equalsIgnoringCase(subtag, "Hans")) return Language::simplifiedChinese;
        } else if (!byRegion && ((subtag.size() == 2 && allOf(subtag, isalpha)) ||
                                 (subtag.size() == 3 && allOf(subtag, isdigit)))) {
            const bool traditional = equalsIgnoringCase(subtag, "TW") || equalsIgnoringCase(subtag, "HK") ||
                                     equalsIgnoringCase(subtag, "MO");
            byRegion = traditional ? Language::traditionalChinese : Language::simplifiedChinese;
        }
    }
    return byRegion.value_or(Language::simplifiedChinese);
}

Language languageOfTag(std::string_view tag) {
    return translationOfTag(tag).value_or(Language::english);
}

std::optional<Language> languageOfAcceptLanguage(std::string_view header) {
    auto items = itemsOf(header);
    // Stable, so equal weights keep the header's order. "zh-CN;q=0.8, en;q=0.9" puts English
    // first.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.quality > b.quality; });

    bool namesLanguage = false;
    // Indexed by the Language value, so its size must match the number of enumerators.
    std::array<bool, 3> refused{};
    for (const auto& [range, quality] : items) {
        if (range == "*") continue;
        namesLanguage = true;
        const auto translation = translationOfTag(range);
        // The zero weights sort last, so refusals are gathered only after every wanted language
        // turned out to have no translation.
        if (quality > 0) {
            if (translation) return translation;
            continue;
        }
        if (!translation) continue;
        refused[static_cast<std::size_t>(*translation)] = true;
        // Plain "zh" covers both scripts.
        if (equalsIgnoringCase(range, "zh"))
            refused[static_cast<std::size_t>(Language::traditionalChinese)] = true;
    }
    if (!namesLanguage) return std::nullopt;
    // "fr, en;q=0" finds English refused and gives Simplified Chinese. If "zh;q=0" is there as
    // well, all three are refused and nothing is returned.
    for (auto language : {Language::english, Language::simplifiedChinese, Language::traditionalChinese})
        if (!refused[static_cast<std::size_t>(language)]) return language;
    return std::nullopt;
}

} // namespace quindle
