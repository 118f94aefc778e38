/*
 * Joins paths and rewrites names by swapping single bytes for UTF-8 characters; nothing is
 * dropped, so a result can outgrow its input.
 */
#include "files/FileName.h"

#include "http/Decoding.h"

namespace quindle {

std::string joinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    // An empty directory gets no slash, so the name stays relative instead of landing at the root.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

std::string fullWidthForm(char c) {
    std::string form;
    // Holds only from '!' to '~': ':' (0x3A) gives U+FF1A, but a space would give U+FF00, so
    // driveSafeName maps spaces itself.
    appendUtf8(form, 0xFF01u + static_cast<unsigned char>(c) - '!');
    return form;
}

std::string driveSafeName(std::string_view filename) {
    std::size_t end = filename.find_last_not_of(". ");
    // The trailing dots and spaces start at end; a name of nothing else, such as "..", gives 0 and
    // is replaced whole.
    end = end == std::string_view::npos ? 0 : end + 1;
    std::string safe;
    safe.reserve(filename.size() + 8);
    for (std::size_t i = 0; i < filename.size(); ++i) {
        const char c = filename[i];
        if (static_cast<unsigned char>(c) < 0x20) {
            safe.append("\uFFFD");
        } else if (i >= end && c == ' ') {
            safe.append("\u3000");
        } else if (i >= end || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) {
            safe.append(fullWidthForm(c));
        } else {
            safe.push_back(c);
        }
    }
    return safe;
}

namespace {

// Windows-1252 from 0x80 to 0x9F; 0 where the byte is unassigned.
constexpr char16_t windows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

std::string readableName(std::string_view bytes) {
    if (isUtf8(bytes)) return std::string(bytes);
    std::string name;
    name.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        char32_t mapped = byte;
        // Unassigned bytes such as 0x81 keep their value, as do those from 0xA0 up: 0xE9 becomes
        // U+00E9.
        if (byte >= 0x80 && byte < 0xA0 && windows1252[byte - 0x80] != 0) mapped = windows1252[byte - 0x80];
        appendUtf8(name, mapped);
    }
    return name;
}

} // namespace quindle
