#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <system_error>

#include "net/Result.h"
#include "upload/DiskError.h"
#include "upload/SysCalls.h"

// The bytes of an upload on their way into its temporary file, through sys(), so tests can make
// every write fail.
namespace quindle {

// Writes the whole chunk, continuing short writes and repeating interrupted ones.
// DiskError::writeFailed on any other error or when nothing could be written.
std::error_code writeChunk(const SysFd& fd, std::span<const std::uint8_t> chunk);

// How bytes that waited in a pipe reached the file.
enum class PipeMove {
    spliced,
    // The folder's file system takes no spliced bytes; these were copied through this process.
    copied,
};

// Moves count bytes, all that the pipe holds, to the file's position, continuing short moves
// and repeating interrupted ones. DiskError::writeFailed when they could not all be stored.
Result<PipeMove> moveFromPipe(const SysFd& fd, int pipe, std::size_t count);

// Asks the disk to start storing a range already written, without waiting for it, so
// a large body goes to disk while the rest arrives and the final fsync has little left.
// Only a hint: a failure here shows at the fsync.
void startWriteBack(const SysFd& fd, std::int64_t offset, std::int64_t length);

} // namespace quindle
