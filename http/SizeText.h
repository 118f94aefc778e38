#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quindle {

// How sizes are written, here and on the pages, which get it as data: in units of a thousand,
// in the next unit from what would round to a thousand, as whole numbers from what would show
// as a hundred.
namespace sizeFormat {
inline constexpr std::array<std::string_view, 5> units = {"KB", "MB", "GB", "TB", "PB"};
inline constexpr std::int64_t step = 1000;
inline constexpr double nextUnitAt = 999.5;
inline constexpr double wholeAt = 99.95;
} // namespace sizeFormat

// A byte count as people read it: "512 " + bytesWord below a thousand, else "1.5 KB", "23.4 MB",
// "512 MB", "1.2 GB". The word for plain bytes is a text of whoever shows it.
std::string humanSize(std::int64_t bytes, std::string_view bytesWord);

// Two sizes shown side by side ("需要 …，剩余 …"): as humanSize, unless they differ and would read
// the same; then both with the digits that tell them apart ("67.11 MB", "67.09 MB"), and as
// plain bytes when three more digits do not.
std::pair<std::string, std::string> humanSizes(std::int64_t first, std::int64_t second,
                                               std::string_view bytesWord);

} // namespace quindle
