#pragma once

#include <chrono>
#include <cstddef>

namespace quindle::limits {

// Requests served at once: a connection takes one of these places only once its whole head has
// come with the address's token, so peers without it never keep a phone waiting.
inline constexpr std::size_t maxConnections = 4;
// Connections still sending their head, and those with a whole head waiting for a place. When
// another comes while they fill it, the oldest of those still sending its head goes: a phone's
// request comes whole right after its connection, so it is always among the newest.
inline constexpr std::size_t maxPendingConnections = 64;
// A connection without a place sends its first byte and then its whole head within these of its
// start, bytes that trickle in moving neither; a browser's spare connections send nothing at all.
// Neither outlasts a server's idle period.
inline constexpr std::chrono::seconds firstByteTimeout{5};
inline constexpr std::chrono::seconds headTimeout{10};
// Once a request has its place, each read or send starts another idle period.
inline constexpr std::chrono::seconds idleTimeout{30};
inline constexpr std::size_t headLimit = 16384;
inline constexpr std::size_t readSize = 65536;
// A text, either way, is held in memory whole and shown within a page, so it stays small;
// longer goes as a file.
inline constexpr std::size_t maxTextBytes = 64 * 1024;

} // namespace quindle::limits
