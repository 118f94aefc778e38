#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quindle::limits {

// How much of a body is written before the disk is asked to start storing it.
inline constexpr std::int64_t writeBehindSize = 8 * 1024 * 1024;
// The pipe a body passes through; the most one read moves.
inline constexpr std::size_t pipeSize = 1024 * 1024;
inline constexpr std::int64_t maxBodySize = 2147483648;
// Files the page sends at a time, and the queues that make whole files durable: while the
// computer syncs one, the next one's bytes are already arriving.
inline constexpr std::size_t filesAtOnce = 2;
// An upload id: this many of these digits, drawn by the page.
inline constexpr std::size_t uploadIdLength = 32;
inline constexpr std::string_view uploadIdDigits = "0123456789abcdef";
inline constexpr std::size_t maxFileNameBytes = 200;
inline constexpr int maxNameCandidates = 10000;
// Room kept free beside a body: the file system's own records for it, and a drive never left at
// zero. A fixed part and a share of the body.
inline constexpr std::int64_t spaceMargin = 64 * 1024;
inline constexpr std::int64_t spaceMarginShare = 128;
// A file that arrives over several requests: how many may wait for their next one at a time,
// their declared sizes together, and how long one is kept after its last byte; one that never
// received a byte holds nothing worth keeping and goes much sooner.
inline constexpr std::size_t maxUnfinishedUploads = 16;
inline constexpr std::int64_t maxUnfinishedBytes = 256LL * 1000 * 1000 * 1000;
inline constexpr std::chrono::hours unfinishedLifetime{24};
inline constexpr std::chrono::minutes emptyUnfinishedLifetime{5};
// How often a running receiver removes the temporary files in its folder that no receiver holds,
// the leftovers of one that was killed.
inline constexpr std::chrono::minutes leftoverSweepInterval{5};
// The largest file FAT32 holds.
inline constexpr std::int64_t fat32LargestFile = 4LL * 1024 * 1024 * 1024 - 1;

} // namespace quindle::limits
