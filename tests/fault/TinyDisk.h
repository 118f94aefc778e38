#pragma once

#include <string>

namespace quindle::test {

// A memory file system mounted for this test process alone, or the reason there is none.
struct TinyDisk {
    std::string path;
    std::string unavailable;
};

// 1 MiB of tmpfs, to fill up.
const TinyDisk& tinyDisk();
// A ramfs, which holds no user extended attributes, like FAT or exFAT drives.
const TinyDisk& bareDisk();

// Mounts both in a mount namespace of the process's own. Must run before any thread starts:
// unshare refuses a process that already has several.
void mountTinyDisk();
void unmountTinyDisk();

} // namespace quindle::test
