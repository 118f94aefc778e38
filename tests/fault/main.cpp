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
TinyDisk bare;

void mountScratch(const char* type, const char* options, TinyDisk& into) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quindle-" + type + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        into.unavailable = std::string("no mount point (") + std::strerror(errno) + ")";
        return;
    }
    if (::mount("quindle-scratch", pattern.c_str(), type, MS_NOSUID | MS_NODEV, options) != 0) {
        into.unavailable = std::string(type) + " cannot be mounted (" + std::strerror(errno) + ")";
        ::rmdir(pattern.c_str());
        return;
    }
    into.path = pattern;
}

void unmountScratch(const TinyDisk& mounted) {
    if (mounted.path.empty()) return;
    ::umount2(mounted.path.c_str(), MNT_DETACH);
    ::rmdir(mounted.path.c_str());
}
} // namespace

const TinyDisk& tinyDisk() {
    return disk;
}

const TinyDisk& bareDisk() {
    return bare;
}

void mountTinyDisk() {
    if (::unshare(CLONE_NEWNS) != 0) {
        disk.unavailable = std::string("no mount namespace of our own (") + std::strerror(errno) + ")";
        bare.unavailable = disk.unavailable;
        return;
    }
    // Nothing mounted here may show up outside this process.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        disk.unavailable = std::string("mounts cannot be made private (") + std::strerror(errno) + ")";
        bare.unavailable = disk.unavailable;
        return;
    }
    mountScratch("tmpfs", "size=1m,mode=0700", disk);
    mountScratch("ramfs", "mode=0700", bare);
}

void unmountTinyDisk() {
    unmountScratch(disk);
    unmountScratch(bare);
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
