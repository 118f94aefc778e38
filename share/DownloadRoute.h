#pragma once

#include "http/Refusal.h"
#include "http/RequestHead.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quindle {

struct DownloadRoute {
    enum class Kind { page, item };
    Kind kind = Kind::page;
    std::size_t index = 0; // of the item, for Kind::item
    bool operator==(const DownloadRoute&) const = default;
};

// Chooses what a head that passed validateHead with the same prefix asks for: the page
// (GET or HEAD of the prefix) or an item (of prefix + "files/" + index + "/" + its encoded
// download name). names are the download names of the items, in list order.
std::variant<Refusal, DownloadRoute> routeDownload(const RequestHead& head, std::string_view prefix,
                                                   std::span<const std::string> names);

// The part of a file to send.
struct WholeBody {
    bool operator==(const WholeBody&) const = default;
};
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0; // inclusive
    bool operator==(const ByteRange&) const = default;
};
struct Unsatisfiable {
    bool operator==(const Unsatisfiable&) const = default;
};
using RangeChoice = std::variant<WholeBody, ByteRange, Unsatisfiable>;

// Whether an item whose current entity tag and modification time (in seconds since 1970; either
// absent when the item has none) are given may be answered, or must get 412: the If-Match list
// by strong comparison ("*" holds for any item), else If-Unmodified-Since, which an unreadable
// date or an item without a modification time leave without effect. Absent fields are nullptr.
bool preconditionsHold(const std::string* ifMatch, const std::string* ifUnmodifiedSince,
                       std::optional<std::string_view> entityTag, std::optional<std::int64_t> lastModified);

// Judges the Range field (absent: nullptr) against a file of size bytes. One range of bytes
// (a-b, a- or -n) is honoured; several ranges, another unit or a malformed value are ignored,
// as is any Range whose If-Range does not name the file's current entityTag, and any Range of
// an empty file.
RangeChoice chooseRange(const std::string* range, const std::string* ifRange, std::uint64_t size,
                        std::string_view entityTag);

// The bytes with every byte outside ASCII letters, digits and keep written as %XX.
std::string percentEncode(std::string_view bytes, std::string_view keep);

// The Content-Disposition value that makes a browser save the body under the name: an ASCII
// stand-in for old clients, and the exact UTF-8 name as filename*.
std::string contentDisposition(std::string_view name);

} // namespace quindle
