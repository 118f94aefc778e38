#include "upload/StaleTemporaryFiles.h"

#include "files/FolderEntries.h"
#include "files/SameFile.h"
#include "net/UniqueFd.h"
#include "upload/TemporaryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <string_view>

namespace quindle {

std::size_t removeStaleTemporaryFiles(const std::string& directory) {
    UniqueFd folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return 0;
    std::size_t removed = 0;
    FolderEntries entries(folder.get());
    while (const char* entry = entries.next()) {
        std::string_view name = entry;
        uuid_t uuid;
        if (!name.starts_with(temporaryPrefix) || uuid_parse(entry + temporaryPrefix.size(), uuid) != 0)
            continue;
        struct stat info;
        if (fstatat(folder.get(), entry, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        UniqueFd file(::openat(folder.get(), entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // Every live temporary file holds its lock from its creation to its end, and the name goes
        // only while this holds it: a creator that takes the lock after it finds its file nameless.
        if (!file || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat opened {};
        if (::fstat(file.get(), &opened) != 0 || !isSameFile(opened, info)) continue;
        if (unlinkat(folder.get(), entry, 0) == 0) ++removed;
    }
    return removed;
}

} // namespace quindle
