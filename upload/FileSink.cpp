#include "upload/FileSink.h"

#include "http/SizeText.h"
#include "http/Uuid.h"
#include "net/UniqueFd.h"
#include "upload/SysCalls.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <vector>

namespace quindle {

namespace {

// ENOTSUP and EOPNOTSUPP are one value on Linux, two on some other systems.
bool attributesUnsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

class DiskCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "quindle.disk"; }
    std::string message(int value) const override { return std::string(diskFailureMessage({value, *this})); }
};

} // namespace

const std::error_category& diskCategory() {
    static const DiskCategory category;
    return category;
}

std::error_code make_error_code(DiskError error) {
    return {static_cast<int>(error), diskCategory()};
}

std::string_view diskFailureMessage(std::error_code error) {
    if (error.category() != diskCategory()) return {};
    switch (static_cast<DiskError>(error.value())) {
    case DiskError::cannotCreate:
        return messages::cannotCreate;
    case DiskError::writeFailed:
        return messages::writeFailed;
    case DiskError::quarantineFailed:
        return messages::quarantineFailed;
    case DiskError::syncFailed:
        return messages::syncFailed;
    case DiskError::closeFailed:
        return messages::closeFailed;
    case DiskError::linkFailed:
        return messages::linkFailed;
    case DiskError::tooManyNames:
        return messages::tooManyNames;
    }
    return {};
}

std::string joinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

namespace {

// Another receiver's sweep may open the new file and take its lock before this one does; it then
// removes the file, so the lock taken after it finds the file without a name.
bool holdNewFile(const SysFd& fd) {
    if (sys().flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        // A drive without locks leaves every sweep's lock failing too, and its files alone.
        return errno != EWOULDBLOCK;
    struct stat info {};
    return ::fstat(fd.get(), &info) == 0 && info.st_nlink > 0;
}

constexpr int temporaryFileAttempts = 8;

} // namespace

Result<TemporaryFile> createTemporaryFile(const std::string& directory) {
    for (int attempt = 0; attempt < temporaryFileAttempts; ++attempt) {
        std::string path = joinPath(directory, std::string(temporaryPrefix) + randomUuid());
        // O_EXCL with O_NOFOLLOW: an entry already there, link or not, is never opened.
        SysFd fd(sys().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR));
        if (!fd) return DiskError::cannotCreate;
        if (holdNewFile(fd)) return TemporaryFile{std::move(fd), std::move(path)};
        // The sweep removes it, if it has not already: no other file ever has this name.
        ::unlink(path.c_str());
    }
    return DiskError::cannotCreate;
}

std::error_code writeChunk(const SysFd& fd, std::span<const std::uint8_t> chunk) {
    std::size_t offset = 0;
    while (offset < chunk.size()) {
        ssize_t written = sys().write(fd.get(), chunk.data() + offset, chunk.size() - offset);
        if (written < 0 && errno == EINTR) continue;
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
    std::vector<std::uint8_t> rest(count - moved);
    for (std::size_t taken = 0; taken < rest.size();) {
        ssize_t got = sys().readPipe(pipe, rest.data() + taken, rest.size() - taken);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return DiskError::writeFailed;
        taken += static_cast<std::size_t>(got);
    }
    if (std::error_code error = writeChunk(fd, rest)) return error;
    return PipeMove::copied;
}

void startWriteBack(const SysFd& fd, std::int64_t offset, std::int64_t length) {
    sys().syncFileRange(fd.get(), offset, length, SYNC_FILE_RANGE_WRITE);
}

std::string quarantineValue(std::chrono::system_clock::time_point moment) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
    char hex[24];
    auto end = std::to_chars(hex, hex + sizeof hex, seconds, 16).ptr;
    return "0083;" + std::string(hex, end) + ";Quindle;";
}

mode_t newFileMode() {
    static const mode_t mode = [] {
        // The kernel shows the umask without changing it; umask() itself sets a new one, which
        // another thread creating a file at that moment would get.
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (!line.starts_with("Umask:")) continue;
            unsigned mask = 0;
            std::string_view digits = std::string_view(line).substr(line.find_first_not_of(" \t", 6));
            if (std::from_chars(digits.data(), digits.data() + digits.size(), mask, 8).ec == std::errc{})
                return static_cast<mode_t>(0666 & ~mask);
        }
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

namespace {

// How a final name is made on the folder's file system.
enum class Naming {
    // A second name for the file written, refused atomically where the name exists.
    link,
    // The file system has no hard links: the temporary name is moved, refused atomically where
    // the name exists.
    rename,
    // Nor does it refuse an existing name on a rename (FUSE drives): the name is first taken
    // empty, exclusively, then the file moved over it.
    placeholder,
};

bool noHardLinks(int error) {
    // EXDEV: FUSE drives refuse the link from /proc/self/fd as if it crossed file systems.
    return error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == ENOSYS || error == EMLINK;
}

bool noExclusiveRename(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// A name the file system will not hold: FAT gives EINVAL, FUSE drives ENOENT.
bool nameRefused(int error) {
    return error == EINVAL || error == ENOENT || error == EILSEQ || error == ENAMETOOLONG;
}

// Whether the temporary name still leads to the file written, so that a rename by name moves
// that file and nothing put there by someone else.
bool namesFile(const std::string& path, const UniqueFd& file) {
    struct stat named {
    }, open{};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(file.get(), &open) == 0 && S_ISREG(named.st_mode) &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// makeName's answer when it found that the drive holds no hard links and tried nothing else.
constexpr int linksRefused = -1;

// Makes the final name at path for the written file; 0, linksRefused, or the errno of the
// failing call.
int makeName(Naming& how, const UniqueFd& written, const std::string& temporary, const std::string& path) {
    const SysCalls& calls = sys();
    if (how == Naming::link) {
        const std::string source = "/proc/self/fd/" + std::to_string(written.get());
        if (calls.link(source.c_str(), path.c_str()) == 0) return 0;
        if (!noHardLinks(errno)) return errno;
        how = Naming::rename;
        return linksRefused;
    }
    if (!namesFile(temporary, written)) return ENOENT;
    if (how == Naming::rename) {
        if (calls.rename(temporary.c_str(), path.c_str(), RENAME_NOREPLACE) == 0) return 0;
        // EINVAL may also be a name the drive refuses: the placeholder then meets it again.
        if (!noExclusiveRename(errno)) return errno;
        how = Naming::placeholder;
    }
    // The exclusive create claims the name against every file there, also one that differs only
    // in case on a drive that compares names without it. Between it and the rename, another
    // program could put its own file at the name and have it replaced; only a program that
    // removes the empty file of another to write its own does that, within microseconds.
    SysFd placeholder(
        calls.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!placeholder) return errno;
    placeholder.reset();
    if (calls.rename(temporary.c_str(), path.c_str(), 0) == 0) return 0;
    const int error = errno;
    calls.unlink(path.c_str());
    return error;
}

// Forces the folder's entries to disk: the new name, and the temporary one gone.
bool syncFolder(const std::string& directory) {
    SysFd folder(sys().open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!folder) return false;
    if (sys().fsync(folder.get()) == 0) return true;
    // A file system that syncs no folders keeps its entries by itself.
    return errno == EINVAL || errno == EOPNOTSUPP;
}

} // namespace

Result<CommittedFile> commitFile(SysFd& fd, std::optional<std::string>& temporary,
                                 const std::string& directory, const std::string& filename,
                                 std::chrono::system_clock::time_point now) {
    const SysCalls& calls = sys();
    std::string value = quarantineValue(now);
    // The mark only tells where the file came from: a disk that cannot hold user
    // attributes at all (FAT, exFAT, ramfs, some network mounts) still gets the file.
    if (calls.fsetxattr(fd.get(), quarantineAttribute, value.data(), value.size(), 0) != 0 &&
        !attributesUnsupported(errno))
        return DiskError::quarantineFailed;
    // Made owner-only while it was written; stored, it is readable as any program's new file.
    // A drive that keeps no modes (FAT, exFAT) gives its own whatever this says.
    calls.fchmod(fd.get(), newFileMode());
    if (calls.fsync(fd.get()) != 0) return DiskError::syncFailed;
    // The final name goes to the file written, not to whatever someone with write access to
    // the folder has put at the temporary name meanwhile: the link is made from a descriptor
    // kept past the close. A file whose every name is gone cannot be linked (ENOENT).
    UniqueFd written(fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    std::error_code closed = fd.close();
    if (closed || !temporary) return DiskError::closeFailed;
    if (!written) return DiskError::linkFailed;

    // link, and both ways around it, refuse an existing name, so no upload ever replaces a file,
    // not even one another program creates meanwhile.
    Naming how = Naming::link;
    const std::string safe = driveSafeName(filename);
    std::string wanted = filename;
    std::optional<CommittedFile> made;
    for (int n = 1; n <= limits::maxNameCandidates && !made; ++n) {
        std::string name = candidateName(wanted, n);
        std::string path = joinPath(directory, name);
        const int error = makeName(how, written, *temporary, path);
        if (error == 0) {
            made = CommittedFile{std::move(name), std::move(path)};
        } else if (error == linksRefused || (nameRefused(error) && wanted != safe)) {
            // A drive without hard links is one of FAT's family: its names start over in the form
            // such drives hold, as do those of a drive that refused a name.
            wanted = safe;
            n = 0;
        } else if (error != EEXIST) {
            return DiskError::linkFailed;
        }
    }
    if (!made) return DiskError::tooManyNames;
    if (how == Naming::link) {
        if (calls.unlink(temporary->c_str()) == 0) temporary.reset();
    } else {
        temporary.reset();
    }
    if (!syncFolder(directory)) {
        calls.unlink(made->path.c_str());
        return DiskError::syncFailed;
    }
    return std::move(*made);
}

std::optional<NoRoom> checkRoom(const std::string& directory, std::int64_t size) {
    struct statfs type {};
    if (sys().statfs(directory.c_str(), &type) == 0 && type.f_type == MSDOS_SUPER_MAGIC &&
        size > limits::fat32LargestFile)
        return NoRoom{NoRoom::Kind::fileSize, size, limits::fat32LargestFile};
    struct statvfs space {};
    if (sys().statvfs(directory.c_str(), &space) != 0 || space.f_blocks == 0) return std::nullopt;
    const std::int64_t available =
        static_cast<std::int64_t>(space.f_bavail) * static_cast<std::int64_t>(space.f_frsize);
    const std::int64_t needed = size + limits::spaceMargin + size / limits::spaceMarginShare;
    if (needed > available) return NoRoom{NoRoom::Kind::space, needed, available};
    return std::nullopt;
}

std::string noRoomMessage(const NoRoom& noRoom) {
    const auto [needed, available] = humanSizes(noRoom.needed, noRoom.available, messages::bytesWord);
    if (noRoom.kind == NoRoom::Kind::fileSize)
        return std::string(messages::fileTooLargePrefix) + needed + std::string(messages::fileTooLargeLimit) +
               available;
    return std::string(messages::noSpacePrefix) + needed + std::string(messages::noSpaceFree) + available;
}

DriveState driveState(const std::string& directory) {
    struct statvfs space {};
    if (sys().statvfs(directory.c_str(), &space) != 0) return DriveState::usable;
    if (space.f_flag & ST_RDONLY) return DriveState::readOnly;
    if (checkRoom(directory, 0)) return DriveState::full;
    return DriveState::usable;
}

std::size_t removeStaleTemporaryFiles(const std::string& directory) {
    UniqueFd folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    DIR* stream = folder ? fdopendir(folder.get()) : nullptr;
    if (stream == nullptr) return 0;
    folder.release();
    std::size_t removed = 0;
    while (dirent* entry = readdir(stream)) {
        std::string_view name = entry->d_name;
        uuid_t uuid;
        if (!name.starts_with(temporaryPrefix) ||
            uuid_parse(entry->d_name + temporaryPrefix.size(), uuid) != 0)
            continue;
        struct stat info;
        if (fstatat(dirfd(stream), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        UniqueFd file(::openat(dirfd(stream), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // Every live temporary file holds its lock from its creation to its end, and the name goes
        // only while this holds it: a creator that takes the lock after it finds its file nameless.
        if (!file || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat opened {};
        if (::fstat(file.get(), &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)
            continue;
        if (unlinkat(dirfd(stream), entry->d_name, 0) == 0) ++removed;
    }
    closedir(stream);
    return removed;
}

bool reserveSpace(const SysFd& fd, std::int64_t size) {
    if (size <= 0) return true;
    for (;;) {
        if (sys().fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
        if (errno == EINTR) continue;
        return errno != ENOSPC && errno != EFBIG && errno != EDQUOT;
    }
}

void releaseReservation(const SysFd& fd, std::int64_t held, std::int64_t size) {
    // tmpfs and XFS free a punched range past the end; ext4 frees blocks past the end only on a
    // truncate, even to the length the file has. Either alone is harmless where the other works.
    if (size > held)
        sys().fallocate(fd.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(held),
                        static_cast<off_t>(size - held));
    sys().ftruncate(fd.get(), static_cast<off_t>(held));
}

void releaseTemporaryFile(SysFd& fd, std::optional<std::string>& temporary) {
    fd.reset();
    if (temporary) sys().unlink(temporary->c_str());
    temporary.reset();
}

} // namespace quindle
