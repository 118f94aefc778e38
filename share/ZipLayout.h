#pragma once

#include <cstdint>

namespace quindle {

// What decides an entry's share of a zip archive's length: its kind, the bytes of its stored
// path (with a folder's final '/') and of its data (a file's size, a link's target).
struct ZipLayoutEntry {
    enum class Kind : std::uint8_t { file, folder, link };
    Kind kind = Kind::file;
    std::uint32_t pathBytes = 0;
    std::uint64_t dataBytes = 0;
    bool operator==(const ZipLayoutEntry&) const = default;
};

// The length of the archive libarchive's zip writer (3.6) makes of stored entries, added in
// archive order, when every entry carries a modification time and nothing else of the optional
// header fields (no access or change time, no encryption). The archive's bytes do not depend on
// the data, only on this layout: a local header with the "UT" and "ux" extra fields, the data, a
// data descriptor after each file, and at the end the central directory, with Zip64 fields and
// records wherever a size, an offset or the count outgrows the classic ones.
class ZipLayout {
public:
    void add(const ZipLayoutEntry& entry);
    std::uint64_t length() const;
    std::uint64_t entries() const { return entries_; }

private:
    std::uint64_t offset_ = 0; // where the next local header starts
    std::uint64_t directoryBytes_ = 0;
    std::uint64_t entries_ = 0;
};

// For tests: every length() is off by skew bytes while it lives, as under a libarchive whose
// layout changed. Make it before the server whose check it should sway.
class ZipLayoutSkew {
public:
    explicit ZipLayoutSkew(std::int64_t skew);
    ~ZipLayoutSkew();
    ZipLayoutSkew(const ZipLayoutSkew&) = delete;
    ZipLayoutSkew& operator=(const ZipLayoutSkew&) = delete;
};

} // namespace quindle
