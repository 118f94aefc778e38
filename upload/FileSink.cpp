#include "upload/FileSink.h"

#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"
#include "upload/SysCalls.h"
#include "net/UniqueFd.h"
#include "http/Uuid.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <charconv>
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

Result<TemporaryFile> createTemporaryFile(const std::string& directory) {
    std::string path = joinPath(directory, std::string(temporaryPrefix) + randomUuid());
    // O_EXCL with O_NOFOLLOW: an entry already there, link or not, is never opened.
    SysFd fd(
        sys().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!fd) return DiskError::cannotCreate;
    return TemporaryFile{std::move(fd), std::move(path)};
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

Result<CommittedFile> commitFile(SysFd& fd, const std::optional<std::string>& temporary,
                                 const std::string& directory, const std::string& filename,
                                 std::chrono::system_clock::time_point now) {
    const SysCalls& calls = sys();
    std::string value = quarantineValue(now);
    // The mark only tells where the file came from: a disk that cannot hold user
    // attributes at all (FAT, exFAT, ramfs, some network mounts) still gets the file.
    if (calls.fsetxattr(fd.get(), quarantineAttribute, value.data(), value.size(), 0) != 0 &&
        !attributesUnsupported(errno))
        return DiskError::quarantineFailed;
    if (calls.fsync(fd.get()) != 0) return DiskError::syncFailed;
    // The final name goes to the file written, not to whatever someone with write access to
    // the folder has put at the temporary name meanwhile: the link is made from a descriptor
    // kept past the close. A file whose every name is gone cannot be linked (ENOENT).
    UniqueFd written(fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    std::error_code closed = fd.close();
    if (closed || !temporary) return DiskError::closeFailed;
    if (!written) return DiskError::linkFailed;
    const std::string source = "/proc/self/fd/" + std::to_string(written.get());

    // link refuses an existing name atomically, so no upload ever replaces a file,
    // not even one another program creates meanwhile.
    for (int n = 1; n <= limits::maxNameCandidates; ++n) {
        std::string name = candidateName(filename, n);
        std::string path = joinPath(directory, name);
        if (calls.link(source.c_str(), path.c_str()) == 0)
            return CommittedFile{std::move(name), std::move(path)};
        if (errno != EEXIST) return DiskError::linkFailed;
    }
    return DiskError::tooManyNames;
}

std::size_t removeStaleTemporaryFiles(const std::string& directory,
                                      std::chrono::system_clock::duration olderThan,
                                      std::chrono::system_clock::time_point now) {
    UniqueFd folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    DIR* stream = folder ? fdopendir(folder.get()) : nullptr;
    if (stream == nullptr) return 0;
    folder.release();
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>((now - olderThan).time_since_epoch());
    std::size_t removed = 0;
    while (dirent* entry = readdir(stream)) {
        std::string_view name = entry->d_name;
        uuid_t uuid;
        if (!name.starts_with(temporaryPrefix) ||
            uuid_parse(entry->d_name + temporaryPrefix.size(), uuid) != 0)
            continue;
        struct stat info;
        if (fstatat(dirfd(stream), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Every write of a live upload moves the time on; one idle longer than its time-out is
        // ended and removed by its own receiver.
        if (!S_ISREG(info.st_mode) || info.st_uid != geteuid() || info.st_mtim.tv_sec >= limit.count())
            continue;
        if (unlinkat(dirfd(stream), entry->d_name, 0) == 0) ++removed;
    }
    closedir(stream);
    return removed;
}

void releaseTemporaryFile(SysFd& fd, std::optional<std::string>& temporary) {
    fd.reset();
    if (temporary) sys().unlink(temporary->c_str());
    temporary.reset();
}

} // namespace quindle
