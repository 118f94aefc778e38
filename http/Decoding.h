#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

// The code point that begins at `at`, and its length in bytes; 0 where the bytes there are not
// strict UTF-8 (malformed, overlong, a surrogate, or past U+10FFFF).
std::size_t nextCodePoint(std::string_view text, std::size_t at, std::int32_t& codePoint);
// Whether the bytes are strict UTF-8 throughout, as nextCodePoint reads it.
bool isUtf8(std::string_view bytes);
// The code point's UTF-8 bytes put at the end of out.
void appendUtf8(std::string& out, char32_t codePoint);
// Strict UTF-8 to code points; nullopt for any sequence nextCodePoint refuses.
std::optional<std::vector<std::int32_t>> codePoints(std::string_view text);
// Unicode's Cc and Cf: characters that show nothing, or steer how the text around them shows.
bool isControlOrFormat(std::int32_t codePoint);
// The format characters that show nothing themselves yet reorder or hide what is around them:
// direction marks, embeddings, overrides and isolates, zero-width characters, the line and
// paragraph separators and the byte order mark. "evil_txt.exe" with U+202E in front reads as
// "evil_exe.txt". A zero-width joiner between two pictographs joins one emoji (a family, a
// profession) and is left to do that; it counts wherever else it stands.
bool isHiddenFormat(std::int32_t previous, std::int32_t codePoint, std::int32_t next);
// The text with each hidden format character written as \u{202e}, so it shows where it stands.
// Bytes that are not UTF-8 are left as they are.
std::string withHiddenFormatShown(std::string_view text);

// Decodes %XX escapes and nothing else ('+' stays); a % without two hex digits stays as it is.
// A decoded NUL is kept, which a C-string reading would silently cut the text at. The text
// itself holds no NUL byte (a checked head never does): uriparser stops at one.
std::string percentDecoded(std::string_view text);

} // namespace quindle
