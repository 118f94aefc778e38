#pragma once

#include <chrono>
#include <cstddef>

namespace quindle::limits {

inline constexpr std::size_t maxConnections = 4;
inline constexpr std::chrono::seconds idleTimeout{30};
inline constexpr std::size_t headLimit = 16384;
inline constexpr std::size_t readSize = 65536;
// A text, either way, is held in memory whole and shown within a page, so it stays small;
// longer goes as a file.
inline constexpr std::size_t maxTextBytes = 64 * 1024;

} // namespace quindle::limits
