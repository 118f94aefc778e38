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
// 8 MiB of tmpfs, for a drive with room that a large upload does not fit.
const TinyDisk& smallDisk();
// A 32 MiB exFAT drive through FUSE on a loop device, as desktops mount a USB stick: no hard
// links, no RENAME_NOREPLACE, names compared without case, no `"*<>?|` in names, no modes.
const TinyDisk& exfatDisk();

// A further file system of type mounted in this process's namespace now (any thread may do it
// once mountTinyDisk has made the namespace); its path is empty and unavailable says why when it
// cannot be. unmountScratch takes it away.
TinyDisk mountScratch(const char* type, const char* options);
void unmountScratch(const TinyDisk& mounted);

// Mounts them all in a mount namespace of the process's own. Must run before any thread starts:
// unshare refuses a process that already has several.
void mountTinyDisk();
void unmountTinyDisk();

} // namespace quindle::test
