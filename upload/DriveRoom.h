#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "http/Language.h"
#include "upload/SysCalls.h"

// Whether the receive folder's drive has room for a body, and the room held for it meanwhile.
namespace quindle {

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

// The answer's text for a body that cannot fit, in language: sizes as people read them.
std::string noRoomMessage(Language language, const NoRoom& noRoom);

// What the receive folder's drive allows at the moment, for the receiver to say at its start.
enum class DriveState {
    usable,
    readOnly,
    // Not even an empty upload with its margin fits.
    full,
};
DriveState driveState(const std::string& directory);

// Reserves size bytes for the file where its drive can, without changing its length, so a body
// that passed checkRoom cannot run out of room part-way. True when reserved or when the drive
// cannot reserve (FAT drives through FUSE, some network mounts); false when it has no room.
bool reserveSpace(const SysFd& fd, std::int64_t size);

// Gives the drive back what reserveSpace took past the held bytes the file has, so a file that
// waits for its phone holds only what arrived.
void releaseReservation(const SysFd& fd, std::int64_t held, std::int64_t size);

} // namespace quindle
