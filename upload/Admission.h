#pragma once

#include "http/Refusal.h"
#include "http/RequestHead.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quindle {

// What an admitted upload declares: its body length and the name it asks for.
struct Admission {
    std::int64_t size;
    std::string filename;
    bool operator==(const Admission&) const = default;
};

// Judges the declared length and the file name of an upload head, length first,
// so a bad name with too large a length is answered 413. Touches nothing.
std::variant<Refusal, Admission> admit(const RequestHead& head);

// What a request of a file in pieces declares: the file's name and whole size, where this
// request's bytes start in it, and how many it brings.
struct Piece {
    std::string filename;
    std::int64_t size;
    std::int64_t offset;
    std::int64_t length;
    bool operator==(const Piece&) const = default;
};

// Judges a piece's head: a body length, and a query of exactly "name", "size" and "offset" in
// any order, with the body ending at or before the file's end. No size limit but the disk's,
// which is checked where the file is made. Touches nothing.
std::variant<Refusal, Piece> admitPiece(const RequestHead& head);

// Judges the declared length of a text: present, not zero, at most limits::maxTextBytes.
// Answers the body's length.
std::variant<Refusal, std::int64_t> admitText(const RequestHead& head);

// A Content-Length value made of ASCII digits only that fits a signed 64-bit
// integer; leading zeros are allowed.
std::optional<std::int64_t> declaredLength(std::string_view value);

// The file name carried by the raw query: exactly one item, named "name", with
// a value. Items split at '&' and at their first '='; a '+' stays a '+'.
std::variant<Refusal, std::string> fileName(std::optional<std::string_view> query);

// Whether percent-decoded bytes make a file name that may be stored as is.
bool isAcceptableFileName(std::string_view name);

} // namespace quindle
