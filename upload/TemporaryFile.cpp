#include "upload/TemporaryFile.h"

#include "files/FileName.h"
#include "http/Uuid.h"
#include "upload/DiskError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quindle {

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

void releaseTemporaryFile(SysFd& fd, std::optional<std::string>& temporary) {
    fd.reset();
    if (temporary) sys().unlink(temporary->c_str());
    temporary.reset();
}

} // namespace quindle
