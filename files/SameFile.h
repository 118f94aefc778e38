#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace quindle {

// Whether a look at a path found the very file recorded earlier: a name can be made to lead to
// another file at any time, its device and inode cannot.
inline bool isSameFile(const struct stat& info, std::uint64_t device, std::uint64_t inode) {
    return static_cast<std::uint64_t>(info.st_dev) == device &&
           static_cast<std::uint64_t>(info.st_ino) == inode;
}

inline bool isSameFile(const struct stat& one, const struct stat& other) {
    return isSameFile(one, static_cast<std::uint64_t>(other.st_dev),
                      static_cast<std::uint64_t>(other.st_ino));
}

} // namespace quindle
