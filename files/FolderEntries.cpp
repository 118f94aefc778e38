/*
 * Reads an open folder's names through a duplicate descriptor and keeps the errno of a failure,
 * after which next() returns nullptr without reading again.
 */
#include "files/FolderEntries.h"

#include "net/UniqueFd.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>

namespace quindle {

FolderEntries::FolderEntries(int folder) {
    UniqueFd copy(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    stream_ = copy ? fdopendir(copy.get()) : nullptr;
    if (stream_ == nullptr) {
        // Saved before copy goes out of scope, since closing its descriptor could change errno.
        error_ = errno;
        return;
    }
    // The stream owns the descriptor now and closedir closes it; without the release it would be
    // closed twice.
    copy.release();
}

FolderEntries::~FolderEntries() {
    if (stream_ != nullptr) closedir(stream_);
}

const char* FolderEntries::next() {
    if (stream_ == nullptr || error_ != 0) return nullptr;
    // errno tells a failed readdir from the end of the folder.
    errno = 0;
    while (dirent* entry = readdir(stream_)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") return entry->d_name;
        errno = 0;
    }
    error_ = errno;
    return nullptr;
}

} // namespace quindle
