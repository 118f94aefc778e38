#include "share/ZipLayout.h"

#include <atomic>

namespace quindle {

namespace {

std::atomic<std::int64_t> skew{0};

constexpr std::uint64_t max32 = 0xFFFFFFFF;
constexpr std::uint64_t max16 = 0xFFFF;

constexpr std::uint64_t localHeader = 30;
constexpr std::uint64_t centralHeader = 46;
// "UT" with the modification time alone (4 + 1 + 4), "ux" with 4-byte ids (4 + 11); both in the
// local header and again in the central directory.
constexpr std::uint64_t commonExtras = 9 + 15;
// The local Zip64 field always holds both sizes.
constexpr std::uint64_t localZip64 = 4 + 8 + 8;
constexpr std::uint64_t descriptor = 16;
constexpr std::uint64_t descriptorZip64 = 24;
constexpr std::uint64_t endRecord = 22;
constexpr std::uint64_t endRecordZip64 = 56 + 20; // the Zip64 end record and its locator

} // namespace

void ZipLayout::add(const ZipLayoutEntry& entry) {
    const bool file = entry.kind == ZipLayoutEntry::Kind::file;
    // A folder never has data; a file's size is declared before its data, so only a file can
    // need Zip64 from the start.
    const std::uint64_t data = entry.kind == ZipLayoutEntry::Kind::folder ? 0 : entry.dataBytes;
    const bool zip64 = file && data > max32;
    std::uint64_t local = localHeader + entry.pathBytes + commonExtras + (zip64 ? localZip64 : 0);
    local += data;
    if (file) local += zip64 ? descriptorZip64 : descriptor;

    // The central directory's Zip64 field comes when a value is past 32 bits and then holds
    // each value that fills its classic field.
    std::uint64_t central = centralHeader + entry.pathBytes + commonExtras;
    if (data > max32 || offset_ > max32) {
        central += 4;
        if (data >= max32) central += 8 + 8; // uncompressed and compressed size
        if (offset_ >= max32) central += 8;
    }
    offset_ += local;
    directoryBytes_ += central;
    ++entries_;
}

std::uint64_t ZipLayout::length() const {
    const bool zip64 = directoryBytes_ > max32 || offset_ > max32 || entries_ > max16;
    return offset_ + directoryBytes_ + (zip64 ? endRecordZip64 : 0) + endRecord +
           static_cast<std::uint64_t>(skew.load());
}

ZipLayoutSkew::ZipLayoutSkew(std::int64_t value) {
    skew = value;
}

ZipLayoutSkew::~ZipLayoutSkew() {
    skew = 0;
}

} // namespace quindle
