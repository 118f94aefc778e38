/*
 * Finds a text's translation by its Simplified Chinese source and fills in numbered placeholders.
 */
#include "http/Translation.h"

#include "http/Translations.h"

#include <algorithm>

namespace quindle {

std::string_view translated(Language language, std::string_view text) {
    if (language == Language::simplifiedChinese) return text;
    const auto& table = translations::table;
    // The binary search needs the table sorted by source in string_view order. It yields the first
    // entry not less than text, hence the check for equality after it.
    const auto found = std::lower_bound(table.begin(), table.end(), text,
                                        [](const translations::Entry& entry, std::string_view key) {
                                            return entry.source < key;
                                        });
    if (found == table.end() || found->source != text) return text;
    return language == Language::traditionalChinese ? found->traditional : found->english;
}

std::string formatted(Language language, std::string_view text, std::initializer_list<std::string_view> arguments) {
    const std::string_view pattern = translated(language, text);
    std::string result;
    result.reserve(pattern.size());
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        if (c == '%' && at + 1 < pattern.size() && pattern[at + 1] >= '1' && pattern[at + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[at + 1] - '1');
            // A number without an argument stays as written: with one argument, "%2" is kept.
            // Inserted arguments are not scanned again, and only one digit is read, so "%12" is
            // the first argument followed by "2".
            if (index < arguments.size()) {
                result += *(arguments.begin() + index);
                ++at;
                continue;
            }
        }
        result += c;
    }
    return result;
}

} // namespace quindle
