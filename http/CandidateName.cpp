/*
 * Builds file names from text alone, without looking at the disk: one function numbers a name, the
 * other swaps single characters, mostly through fullWidth.
 */
#include "http/CandidateName.h"

namespace quindle {

std::string candidateName(std::string_view filename, int n) {
    if (n <= 1) return std::string(filename);
    auto dot = filename.rfind('.');
    // A dot at the very end starts no extension: for 2, "a." becomes "a. (2)", while "a.tar.gz"
    // becomes "a.tar (2).gz".
    bool hasExtension = dot != std::string_view::npos && dot + 1 < filename.size();
    std::string_view base = hasExtension ? filename.substr(0, dot) : filename;
    std::string name = std::string(base) + " (" + std::to_string(n) + ")";
    if (hasExtension) name.append(filename.substr(dot));
    return name;
}

namespace {

// The full-width form of an ASCII character: U+FF01 to U+FF5E stand for '!' to '~'.
std::string fullWidth(char c) {
    // "." (0x2E) gives U+FF0E, the bytes EF BC 8E. A space would give U+FF00, so the caller
    // handles it apart.
    const unsigned point = 0xFF01u + static_cast<unsigned char>(c) - '!';
    return {static_cast<char>(0xE0 | (point >> 12)), static_cast<char>(0x80 | ((point >> 6) & 0x3F)),
            static_cast<char>(0x80 | (point & 0x3F))};
}

} // namespace

std::string driveSafeName(std::string_view filename) {
    std::size_t end = filename.find_last_not_of(". ");
    // In a name of only dots and spaces the end is 0, so every character is replaced.
    end = end == std::string_view::npos ? 0 : end + 1;
    std::string safe;
    safe.reserve(filename.size() + 8);
    for (std::size_t i = 0; i < filename.size(); ++i) {
        const char c = filename[i];
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // pass for controls.
        if (static_cast<unsigned char>(c) < 0x20) {
            safe.append("\uFFFD");
        } else if (i >= end && c == ' ') {
            safe.append("\u3000");
        } else if (i >= end || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) {
            safe.append(fullWidth(c));
        } else {
            safe.push_back(c);
        }
    }
    return safe;
}

} // namespace quindle
