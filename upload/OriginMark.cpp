/*
 * Formats a time as the value of a quarantine attribute, touching no file.
 */
#include "upload/OriginMark.h"

#include <charconv>

namespace quindle {

std::string quarantineValue(std::chrono::system_clock::time_point moment) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
    // A 64-bit count needs at most 17 characters, sign included.
    char hex[24];
    auto end = std::to_chars(hex, hex + sizeof hex, seconds, 16).ptr;
    return "0083;" + std::string(hex, end) + ";Quindle;";
}

} // namespace quindle
