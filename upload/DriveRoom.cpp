/*
 * Compares a body's size with what the file system reports, and holds blocks for an open file
 * while its body arrives. A query that fails never blocks an upload: checkRoom then finds no
 * objection and driveState says usable.
 */
#include "upload/DriveRoom.h"

#include "http/SizeText.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"

#include <fcntl.h>
#include <linux/magic.h>

#include <cerrno>

namespace quindle {

std::optional<NoRoom> checkRoom(const std::string& directory, std::int64_t size) {
    struct statfs type {};
    if (sys().statfs(directory.c_str(), &type) == 0 && type.f_type == MSDOS_SUPER_MAGIC &&
        size > limits::fat32LargestFile)
        return NoRoom{NoRoom::Kind::fileSize, size, limits::fat32LargestFile};
    struct statvfs space {};
    if (sys().statvfs(directory.c_str(), &space) != 0 || space.f_blocks == 0) return std::nullopt;
    // f_bavail leaves out the blocks kept for the superuser, and it counts in units of f_frsize.
    const std::int64_t available =
        static_cast<std::int64_t>(space.f_bavail) * static_cast<std::int64_t>(space.f_frsize);
    // The margin is a fixed part plus a share of the size, so for size 0 only spaceMargin is
    // needed.
    const std::int64_t needed = size + limits::spaceMargin + size / limits::spaceMarginShare;
    if (needed > available) return NoRoom{NoRoom::Kind::space, needed, available};
    return std::nullopt;
}

std::string noRoomMessage(Language language, const NoRoom& noRoom) {
    const auto [needed, available] =
        humanSizes(noRoom.needed, noRoom.available, translated(language, messages::bytesWord));
    return formatted(language,
                     noRoom.kind == NoRoom::Kind::fileSize ? messages::fileTooLarge : messages::noSpace,
                     {needed, available});
}

DriveState driveState(const std::string& directory) {
    struct statvfs space {};
    if (sys().statvfs(directory.c_str(), &space) != 0) return DriveState::usable;
    // Asked before the room, so a drive that is both read-only and full is reported as readOnly.
    if (space.f_flag & ST_RDONLY) return DriveState::readOnly;
    if (checkRoom(directory, 0)) return DriveState::full;
    return DriveState::usable;
}

bool reserveSpace(const SysFd& fd, std::int64_t size) {
    if (size <= 0) return true;
    for (;;) {
        if (sys().fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
        if (errno == EINTR) continue;
        // Other errors, such as EOPNOTSUPP, count as success: the body is then written without a
        // reservation.
        return errno != ENOSPC && errno != EFBIG && errno != EDQUOT;
    }
}

void releaseReservation(const SysFd& fd, std::int64_t held, std::int64_t size) {
    // tmpfs and XFS free a punched range past the end; ext4 frees blocks past the end only on a
    // truncate, even to the length the file has. Either alone is harmless where the other works.
    if (size > held)
        sys().fallocate(fd.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(held),
                        static_cast<off_t>(size - held));
    // held must be the file's real length: a smaller value would cut off stored bytes, a larger
    // one would extend the file with zeros.
    sys().ftruncate(fd.get(), static_cast<off_t>(held));
}

} // namespace quindle
