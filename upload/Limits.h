#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quindle::limits {

inline constexpr std::size_t maxConnections = 4;
inline constexpr std::chrono::seconds idleTimeout{30};
inline constexpr std::size_t headLimit = 16384;
inline constexpr std::size_t readSize = 65536;
// How much of a body is written before the disk is asked to start storing it.
inline constexpr std::int64_t writeBehindSize = 8 * 1024 * 1024;
inline constexpr std::int64_t maxBodySize = 2147483648;
inline constexpr std::size_t maxFileNameBytes = 200;
inline constexpr int maxNameCandidates = 10000;
// A download is streamed in pieces of at most this many bytes, the next one read only when
// the previous one has been sent.
inline constexpr std::size_t sendPieceSize = 65536;
// A file goes out straight from the page cache, so a piece costs no memory; the cap only keeps
// one fast download from holding the work queue while others wait.
inline constexpr std::size_t sendFilePieceSize = 2 * 1024 * 1024;
// A zip entry's name has a 16-bit length.
inline constexpr std::size_t maxZipPathBytes = 65535;

} // namespace quindle::limits
