#include "http/SizeText.h"

#include <cstdio>
#include <iterator>

namespace quindle {

std::string humanSize(std::int64_t bytes, std::string_view bytesWord) {
    if (bytes < 1000) return std::to_string(bytes < 0 ? 0 : bytes) + " " + std::string(bytesWord);
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // What would be shown as 1000 of a unit is shown as 1 of the next.
    while (unit + 1 < std::size(units) && value >= 999.5) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    if (value >= 99.95) {
        std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
        // "2.0 MB" says no more than "2 MB".
        std::string_view shown = text;
        if (auto dot = shown.find(".0 "); dot != std::string_view::npos) {
            return std::string(shown.substr(0, dot)) + std::string(shown.substr(dot + 2));
        }
    }
    return text;
}

} // namespace quindle
