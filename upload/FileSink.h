#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "http/CandidateName.h"
#include "net/Result.h"
#include "upload/SysCalls.h"

// The disk work of one upload: the temporary file, its bytes and the commit under
// a final name. The calls that create, store, sync, close and name the file, and the read
// back out of a pipe, go through sys(), so tests can make them fail; the clean-ups and the
// duplicate descriptor do not.
namespace quindle {

// The disk step that failed. Each has its own answer text, which diskFailureMessage() gives.
enum class DiskError {
    cannotCreate = 1,
    writeFailed,
    quarantineFailed,
    syncFailed,
    closeFailed,
    linkFailed,
    tooManyNames,
};

const std::error_category& diskCategory();
std::error_code make_error_code(DiskError error);

// The text an upload is answered with when its disk work failed with error; empty for an
// error that did not come from here.
std::string_view diskFailureMessage(std::error_code error);

struct TemporaryFile {
    SysFd fd;
    std::string path;
};

struct CommittedFile {
    std::string name; // the final name alone
    std::string path; // the folder joined with it
};

inline constexpr std::string_view temporaryPrefix = ".quindle-upload-";
// Linux keeps user attributes in the "user." namespace.
inline constexpr const char* quarantineAttribute = "user.com.apple.quarantine";

// The folder joined with a name, with one separator between them.
std::string joinPath(std::string_view directory, std::string_view name);

// Creates an empty, owner-only temporary file with a fresh random name directly in
// the folder, holding its lock (see removeStaleTemporaryFiles) for as long as the descriptor is
// open. It never opens an existing entry or follows a symbolic link.
Result<TemporaryFile> createTemporaryFile(const std::string& directory);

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

// Reserves size bytes for the file where its drive can, without changing its length, so a body
// that passed checkRoom cannot run out of room part-way. True when reserved or when the drive
// cannot reserve (FAT drives through FUSE, some network mounts); false when it has no room.
bool reserveSpace(const SysFd& fd, std::int64_t size);

// Gives the drive back what reserveSpace took past the held bytes the file has, so a file that
// waits for its phone holds only what arrived.
void releaseReservation(const SysFd& fd, std::int64_t held, std::int64_t size);

// "0083;" + whole seconds since the epoch in lower-case hexadecimal + ";Quindle;".
std::string quarantineValue(std::chrono::system_clock::time_point moment);

// The mode any program gives a new file: 0666 less the umask the process had when this was
// first called.
mode_t newFileMode();

// Stamps the temporary file, gives it newFileMode(), syncs and closes it (fd is empty afterwards
// whenever close was reached), gives it the first free candidate name in the folder, removes the
// temporary name (temporary is empty once it is gone) and syncs the folder, so the file keeps its
// name through a power cut from the moment this returns. On a drive that holds no hard links the
// file is renamed instead, and its name is the nearest one such drives hold (driveSafeName).
Result<CommittedFile>
commitFile(SysFd& fd, std::optional<std::string>& temporary, const std::string& directory,
           const std::string& filename,
           std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Why a body of a declared size cannot be stored in the folder, known before any of it arrives.
struct NoRoom {
    enum class Kind {
        // Less free space than the body and a margin; needed counts the margin.
        space,
        // The file system's largest file is smaller (FAT32: 4 GiB - 1); available is that size.
        fileSize,
    };
    Kind kind;
    std::int64_t needed;
    std::int64_t available;
    bool operator==(const NoRoom&) const = default;
};

// Empty when the folder's file system has room for size bytes, or cannot tell (ramfs and some
// network mounts count no space; a folder that is gone shows when the file is created).
std::optional<NoRoom> checkRoom(const std::string& directory, std::int64_t size);

// The answer's text for a body that cannot fit: sizes as people read them.
std::string noRoomMessage(const NoRoom& noRoom);

// What the receive folder's drive allows at the moment, for the receiver to say at its start.
enum class DriveState {
    usable,
    readOnly,
    // Not even an empty upload with its margin fits.
    full,
};
DriveState driveState(const std::string& directory);

// Removes the temporary files in the folder that no running receiver holds: regular files of
// this user named temporaryPrefix + a UUID whose lock can be taken, whatever their age. They are
// what a receiver ended without its clean-up (a crash, a kill) leaves behind. Returns how many
// went.
std::size_t removeStaleTemporaryFiles(const std::string& directory);

// Closes a still-open descriptor and removes the temporary name, ignoring errors.
// After a commit the data stays under its final name.
void releaseTemporaryFile(SysFd& fd, std::optional<std::string>& temporary);

} // namespace quindle

template <> struct std::is_error_code_enum<quindle::DiskError> : std::true_type {};
