#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quindle {

// The time, in seconds since 1970 UTC, as an HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(std::int64_t seconds);

// An HTTP date in any of its three forms (the one above, "Sunday, 06-Nov-94 08:49:37 GMT" and
// "Sun Nov  6 08:49:37 1994") as seconds since 1970 UTC; nothing for anything else, a list of
// dates included.
std::optional<std::int64_t> parseHttpDate(std::string_view text);

} // namespace quindle
