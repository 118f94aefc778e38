#pragma once

#include <cstddef>

namespace quindle::limits {

// A download is streamed in pieces of at most this many bytes, the next one read only when
// the previous one has been sent.
inline constexpr std::size_t sendPieceSize = 65536;
// A file goes out straight from the page cache, so a piece costs no memory; the cap only keeps
// one fast download from holding the work queue while others wait.
inline constexpr std::size_t sendFilePieceSize = 2 * 1024 * 1024;
// A zip entry's name has a 16-bit length.
inline constexpr std::size_t maxZipPathBytes = 65535;
// The zip writer holds the central directory, every entry's path again, until the archive's last
// piece, which then carries it whole; past this many bytes of it further entries are left out,
// so a tree of any depth or width costs one download tens of megabytes at most.
inline constexpr std::size_t maxZipDirectoryBytes = 16 * 1024 * 1024;
// The names of the folders on the walk's way down, held at once; past it a folder keeps the
// first names it gives and the rest are left out.
inline constexpr std::size_t maxZipListingBytes = 16 * 1024 * 1024;
// A folder's zip is sent with its length when a walk of the folder before the answer finds no
// more entries than this; the phone waits for that walk, so a larger folder goes without one.
inline constexpr std::size_t maxSizedZipEntries = 20000;

} // namespace quindle::limits
