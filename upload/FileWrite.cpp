/*
 * Stores upload bytes by looping over partial transfers, from memory or from a pipe; the pipe path
 * falls back to reading into memory and ends in the memory path.
 */
#include "upload/FileWrite.h"

#include "upload/DiskError.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

namespace quindle {

std::error_code writeChunk(const SysFd& fd, std::span<const std::uint8_t> chunk) {
    std::size_t offset = 0;
    while (offset < chunk.size()) {
        ssize_t written = sys().write(fd.get(), chunk.data() + offset, chunk.size() - offset);
        if (written < 0 && errno == EINTR) continue;
        // Zero counts as failure too: bytes are still left here, so retrying without progress
        // could loop forever.
        if (written <= 0) return DiskError::writeFailed;
        offset += static_cast<std::size_t>(written);
    }
    return {};
}

Result<PipeMove> moveFromPipe(const SysFd& fd, int pipe, std::size_t count) {
    std::size_t moved = 0;
    while (moved < count) {
        ssize_t spliced = sys().splice(pipe, fd.get(), count - moved);
        if (spliced < 0 && errno == EINTR) continue;
        // A file system without splice support refuses it (EINVAL); the bytes wait in the pipe.
        if (spliced < 0 && errno == EINVAL) break;
        if (spliced <= 0) return DiskError::writeFailed;
        moved += static_cast<std::size_t>(spliced);
    }
    if (moved == count) return PipeMove::spliced;
    // Sized to what splice left: with count 65536 and 16384 already moved, 49152 bytes are read
    // and appended after them.
    std::vector<std::uint8_t> rest(count - moved);
    for (std::size_t taken = 0; taken < rest.size();) {
        ssize_t got = sys().readPipe(pipe, rest.data() + taken, rest.size() - taken);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the pipe ended before count bytes came, so count must not exceed what it
        // holds.
        if (got <= 0) return DiskError::writeFailed;
        taken += static_cast<std::size_t>(got);
    }
    if (std::error_code error = writeChunk(fd, rest)) return error;
    return PipeMove::copied;
}

void startWriteBack(const SysFd& fd, std::int64_t offset, std::int64_t length) {
    // Without the wait flags this only starts write-out and flushes no metadata, so it cannot
    // replace fsync.
    sys().syncFileRange(fd.get(), offset, length, SYNC_FILE_RANGE_WRITE);
}

} // namespace quindle
