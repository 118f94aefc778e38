#pragma once

#include <string>

namespace quindle::test {

// A 1 MiB memory file system mounted for this test process alone, or the reason there is none.
struct TinyDisk {
    std::string path;
    std::string unavailable;
};

const TinyDisk& tinyDisk();

// Mounts it in a mount namespace of the process's own. Must run before any thread starts:
// unshare refuses a process that already has several.
void mountTinyDisk();
void unmountTinyDisk();

} // namespace quindle::test
