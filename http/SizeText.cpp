#include "http/SizeText.h"

#include <cstdio>
#include <iterator>

namespace quindle {

namespace {

std::string plainBytes(std::int64_t bytes, std::string_view bytesWord) {
    return std::to_string(bytes < 0 ? 0 : bytes) + " " + std::string(bytesWord);
}

// The unit humanSize shows a size of at least a thousand bytes in, and the value in it.
std::size_t unitOf(std::int64_t bytes, double& value) {
    value = static_cast<double>(bytes) / sizeFormat::step;
    std::size_t unit = 0;
    // What would be shown as 1000 of a unit is shown as 1 of the next.
    while (unit + 1 < sizeFormat::units.size() && value >= sizeFormat::nextUnitAt) {
        value /= sizeFormat::step;
        ++unit;
    }
    return unit;
}

// bytes in the unit with this many decimals, rounded half up in whole numbers.
std::string withDecimals(std::int64_t bytes, std::size_t unit, int decimals) {
    std::int64_t perUnit = sizeFormat::step;
    for (std::size_t i = 0; i < unit; ++i)
        perUnit *= sizeFormat::step;
    // At most three decimals: the unit is at least a thousand bytes, so step stays whole.
    std::int64_t step = perUnit, scale = 1;
    for (int i = 0; i < decimals; ++i) {
        step /= 10;
        scale *= 10;
    }
    const std::int64_t scaled = bytes / step + ((bytes % step) * 2 >= step ? 1 : 0);
    std::string fraction = std::to_string(scaled % scale);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    return std::to_string(scaled / scale) + "." + fraction + " " + std::string(sizeFormat::units[unit]);
}

} // namespace

std::string humanSize(std::int64_t bytes, std::string_view bytesWord) {
    if (bytes < sizeFormat::step) return plainBytes(bytes, bytesWord);
    double value = 0;
    const std::size_t unit = unitOf(bytes, value);
    char text[32];
    // The units are literals, so each view ends where its text does.
    const char* unitText = sizeFormat::units[unit].data();
    if (value >= sizeFormat::wholeAt) {
        std::snprintf(text, sizeof text, "%.0f %s", value, unitText);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, unitText);
        // "2.0 MB" says no more than "2 MB".
        std::string_view shown = text;
        if (auto dot = shown.find(".0 "); dot != std::string_view::npos) {
            return std::string(shown.substr(0, dot)) + std::string(shown.substr(dot + 2));
        }
    }
    return text;
}

std::pair<std::string, std::string> humanSizes(std::int64_t first, std::int64_t second,
                                               std::string_view bytesWord) {
    std::pair<std::string, std::string> shown{humanSize(first, bytesWord), humanSize(second, bytesWord)};
    if (first == second || shown.first != shown.second) return shown;
    // Equal texts of at least a thousand bytes: both in the same unit.
    double value = 0;
    const std::size_t unit = unitOf(first, value);
    for (int decimals = 1; decimals <= 3; ++decimals) {
        shown = {withDecimals(first, unit, decimals), withDecimals(second, unit, decimals)};
        if (shown.first != shown.second) return shown;
    }
    return {plainBytes(first, bytesWord), plainBytes(second, bytesWord)};
}

} // namespace quindle
