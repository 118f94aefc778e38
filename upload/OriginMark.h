#pragma once

#include <chrono>
#include <string>

namespace quindle {

// Linux keeps user attributes in the "user." namespace.
inline constexpr const char* quarantineAttribute = "user.com.apple.quarantine";

// "0083;" + whole seconds since the epoch in lower-case hexadecimal + ";Quindle;".
std::string quarantineValue(std::chrono::system_clock::time_point moment);

} // namespace quindle
