#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quindle::test {

// Where a test's folder goes: every commit stamps a user extended attribute, so the folder must
// be on a file system that keeps them; the system's temporary folder, else fallback (the build
// tree, where tmpfs keeps none), else empty.
std::filesystem::path scratchRoot(const std::filesystem::path& fallback);
// A new empty folder named prefix-XXXXXX under scratchRoot(fallback); empty when there is none.
std::filesystem::path makeScratchFolder(const std::string& prefix, const std::filesystem::path& fallback);
// size pseudo-random bytes, the same for every call: a body in which any misplaced byte shows.
std::string noise(std::size_t size);
// A file's bytes; empty when it cannot be read.
std::string contents(const std::filesystem::path& file);
// The names in a folder, sorted.
std::vector<std::string> entryNames(const std::filesystem::path& folder);

} // namespace quindle::test
