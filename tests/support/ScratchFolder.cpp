/*
 * Gives tests a folder that can hold user attributes, plus repeatable bytes and simple ways to
 * read back what was written. makeScratchFolder() relies on scratchRoot(), which tries each
 * candidate by really setting an attribute there. Nothing here removes the folder, so that is left
 * to the caller.
 */
#include "tests/support/ScratchFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace quindle::test {

namespace {

bool supportsUserAttributes(const std::filesystem::path& folder) {
    std::filesystem::path probe = folder / ".quindle-xattr-probe";
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    // Setting an attribute on a real file is the test, so an unwritable folder is refused as well.
    bool ok = ::fsetxattr(fd, "user.quindle.probe", "1", 1, 0) == 0;
    ::close(fd);
    ::unlink(probe.c_str());
    return ok;
}

} // namespace

std::filesystem::path scratchRoot(const std::filesystem::path& fallback) {
    for (const std::filesystem::path& candidate : {std::filesystem::temp_directory_path(), fallback})
        if (supportsUserAttributes(candidate)) return candidate;
    return {};
}

std::filesystem::path makeScratchFolder(const std::string& prefix, const std::filesystem::path& fallback) {
    std::filesystem::path root = scratchRoot(fallback);
    if (root.empty()) return {};
    // mkdtemp() replaces the X's in place, so it needs a writable string, which then holds the
    // final path.
    std::string pattern = (root / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    // The start must not be zero, or every later state would be zero too. As it is fixed, a
    // shorter result is a prefix of a longer one.
    std::uint32_t state = 2463534242u;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> entryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // Directory iteration has no set order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quindle::test
