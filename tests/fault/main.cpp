#include "tests/fault/TinyDisk.h"

#include <QCoreApplication>

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quindle::test {

namespace {
TinyDisk disk;
}

const TinyDisk& tinyDisk() {
    return disk;
}

void mountTinyDisk() {
    if (::unshare(CLONE_NEWNS) != 0) {
        disk.unavailable = std::string("no mount namespace of our own (") + std::strerror(errno) + ")";
        return;
    }
    // Nothing mounted here may show up outside this process.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        disk.unavailable = std::string("mounts cannot be made private (") + std::strerror(errno) + ")";
        return;
    }
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quindle-tiny-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        disk.unavailable = std::string("no mount point (") + std::strerror(errno) + ")";
        return;
    }
    if (::mount("quindle-tiny", pattern.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") != 0) {
        disk.unavailable = std::string("tmpfs cannot be mounted (") + std::strerror(errno) + ")";
        ::rmdir(pattern.c_str());
        return;
    }
    disk.path = pattern;
}

void unmountTinyDisk() {
    if (disk.path.empty()) return;
    ::umount2(disk.path.c_str(), MNT_DETACH);
    ::rmdir(disk.path.c_str());
}

} // namespace quindle::test

int main(int argc, char** argv) {
    quindle::test::mountTinyDisk();
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = quindle::test::runAllTests();
    }
    quindle::test::unmountTinyDisk();
    return result;
}
