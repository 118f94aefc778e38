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
// A folder's zip is sent with its length when a walk of the folder before the answer finds no
// more entries than this; the walk holds the work queue, so a larger folder goes without one.
inline constexpr std::size_t maxSizedZipEntries = 20000;

} // namespace quindle::limits
