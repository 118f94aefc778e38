#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quindle {

// A byte count as people read it: "512 " + bytesWord below a thousand, else "1.5 KB", "23.4 MB",
// "512 MB", "1.2 GB". The word for plain bytes is a text of whoever shows it.
std::string humanSize(std::int64_t bytes, std::string_view bytesWord);

// Two sizes shown side by side ("需要 …，剩余 …"): as humanSize, unless they differ and would read
// the same; then both with the digits that tell them apart ("67.11 MB", "67.09 MB"), and as
// plain bytes when three more digits do not.
std::pair<std::string, std::string> humanSizes(std::int64_t first, std::int64_t second,
                                               std::string_view bytesWord);

} // namespace quindle
