#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace quindle {

// What tells a file's bytes from what they were when a download of them began: its size and its
// times of modification and change. An editor that truncates a file and writes it again at the
// same size leaves the size as it was, never the times.
struct FileState {
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970
    std::int64_t changed = 0;  // nanoseconds since 1970
    bool operator==(const FileState&) const = default;

    static FileState of(const struct stat& info) {
        return {info.st_size, info.st_mtim.tv_sec * std::int64_t{1000000000} + info.st_mtim.tv_nsec,
                info.st_ctim.tv_sec * std::int64_t{1000000000} + info.st_ctim.tv_nsec};
    }
};

// Whether the open file is still as state says; not when it cannot be looked at.
inline bool unchangedSince(int fd, const FileState& state) {
    struct stat info;
    return fstat(fd, &info) == 0 && FileState::of(info) == state;
}

} // namespace quindle
