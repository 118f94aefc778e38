#pragma once

#include <chrono>
#include <cstddef>

namespace quindle::limits {

inline constexpr std::size_t maxConnections = 4;
inline constexpr std::chrono::seconds idleTimeout{30};
inline constexpr std::size_t headLimit = 16384;
inline constexpr std::size_t readSize = 65536;

} // namespace quindle::limits
