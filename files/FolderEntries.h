#pragma once

#include <dirent.h>

namespace quindle {

// The entries of an open folder, one name at a time, "." and ".." left out, in the order the
// folder gives them. The names are read through a duplicate of the descriptor, which stays the
// caller's, for the *at calls on each name; the duplicate shares its position in the folder.
class FolderEntries {
public:
    explicit FolderEntries(int folder);
    ~FolderEntries();
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;

    // The next entry's name, valid until the next call; nullptr at the end or on a failure.
    const char* next();
    // 0 while the folder reads and at its end; the errno of the open or the read that failed.
    int error() const { return error_; }

private:
    DIR* stream_ = nullptr;
    int error_ = 0;
};

} // namespace quindle
