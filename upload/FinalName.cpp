#include "upload/FinalName.h"

#include "files/FileName.h"
#include "files/FreeName.h"
#include "files/SameFile.h"
#include "net/UniqueFd.h"
#include "upload/DiskError.h"
#include "upload/NewFileMode.h"
#include "upload/OriginMark.h"
#include "upload/UploadLimits.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quindle {

namespace {

// ENOTSUP and EOPNOTSUPP are one value on Linux, two on some other systems.
bool attributesUnsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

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
           isSameFile(named, open);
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
    std::string path;
    int error = 0;
    auto claim = [&](const std::string& name) {
        path = joinPath(directory, name);
        error = makeName(how, written, *temporary, path);
        if (error == 0) return NameClaim::claimed;
        return error == EEXIST ? NameClaim::taken : NameClaim::refused;
    };
    FreeName chosen = claimFreeName(wanted, limits::maxNameCandidates, claim);
    // A drive without hard links is one of FAT's family: its names start over in the form such
    // drives hold, as do those of a drive that refused a name. Each happens once at most.
    while (chosen.claim == NameClaim::refused &&
           (error == linksRefused || (nameRefused(error) && wanted != safe))) {
        wanted = safe;
        chosen = claimFreeName(wanted, limits::maxNameCandidates, claim);
    }
    if (chosen.claim == NameClaim::refused) return DiskError::linkFailed;
    if (chosen.claim == NameClaim::taken) return DiskError::tooManyNames;
    CommittedFile made{std::move(chosen.name), std::move(path)};
    if (how == Naming::link) {
        if (calls.unlink(temporary->c_str()) == 0) temporary.reset();
    } else {
        temporary.reset();
    }
    if (!syncFolder(directory)) {
        calls.unlink(made.path.c_str());
        return DiskError::syncFailed;
    }
    return made;
}

} // namespace quindle
