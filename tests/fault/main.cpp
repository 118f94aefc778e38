/*
 * Gives the test process small file systems of its own, runs the GoogleTest suite with them in
 * place and takes them away again. main calls mountTinyDisk first, which makes the mount namespace
 * and fills four globals that the accessors hand out by reference. A mount that fails does not
 * stop the run: its TinyDisk keeps an empty path and a reason in unavailable. unmountTinyDisk
 * relies on that empty path to skip what was never mounted.
 */
#include "tests/fault/TinyDisk.h"

#include <QCoreApplication>

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace quindle::test {

namespace {
TinyDisk disk;
TinyDisk bare;
TinyDisk small;
TinyDisk exfat;
// Empty once the private namespace is ready. Otherwise it holds the reason, which mountScratch
// copies into its result instead of mounting anything.
std::string sharedUnavailable;

// Makes a fresh directory to mount on: with TMPDIR unset or empty, type "tmpfs" starts from
// /tmp/quindle-tmpfs-XXXXXX. mkdtemp replaces the X's in place, so the pattern must be writable.
// An empty result leaves the cause in errno for the caller.
std::string scratchPoint(const char* type) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quindle-" + type + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// Runs a command line and gives its first line of output, or nothing when it failed.
std::optional<std::string> commandOutput(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    if (::pclose(pipe) != 0) return std::nullopt;
    // A command that succeeds without printing gives an empty string, not nullopt; the mkfs and
    // mount steps below count on that difference.
    std::string text = read ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

TinyDisk mountExfat() {
    TinyDisk into;
    for (const char* tool : {"mkfs.exfat", "mount.exfat-fuse", "losetup"}) {
        if (!commandOutput(std::string("command -v ") + tool)) {
            into.unavailable = std::string(tool) + " is missing (scripts/setup.sh installs it)";
            return into;
        }
    }
    std::string point = scratchPoint("exfat");
    if (point.empty()) {
        into.unavailable = std::string("no exFAT drive: no mount point (") + std::strerror(errno) + ")";
        return into;
    }
    const std::string image = point + ".img";
    std::optional<std::string> device;
    if (FILE* file = std::fopen(image.c_str(), "w")) std::fclose(file);
    // 32 << 20 is 33554432 bytes, or 32 MiB. losetup -f takes a free loop device and --show prints
    // its path, which becomes device.
    if (::truncate(image.c_str(), 32 << 20) == 0 && commandOutput("mkfs.exfat '" + image + "' >/dev/null"))
        device = commandOutput("losetup -f --show '" + image + "'");
    // The loop device holds the image open; nothing is left on disk whatever happens next.
    ::unlink(image.c_str());
    // Also reached when sizing or formatting the image failed, as device is then never set.
    if (!device || device->empty()) {
        into.unavailable = "no exFAT drive: no loop device for its image";
        ::rmdir(point.c_str());
        return into;
    }
    // The outcome is kept for later because the loop device has to be detached whether or not the
    // mount worked.
    const bool mounted = commandOutput("mount.exfat-fuse '" + *device + "' '" + point + "'").has_value();
    // Detached now, the device goes by itself once FUSE lets go of it.
    commandOutput("losetup -d '" + *device + "'");
    if (!mounted) {
        into.unavailable = "no exFAT drive: FUSE cannot mount it";
        ::rmdir(point.c_str());
        return into;
    }
    into.path = point;
    return into;
}
} // namespace

TinyDisk mountScratch(const char* type, const char* options) {
    TinyDisk into;
    if (!sharedUnavailable.empty()) {
        into.unavailable = sharedUnavailable;
        return into;
    }
    std::string point = scratchPoint(type);
    if (point.empty()) {
        into.unavailable = std::string("no mount point (") + std::strerror(errno) + ")";
        return into;
    }
    if (::mount("quindle-scratch", point.c_str(), type, MS_NOSUID | MS_NODEV, options) != 0) {
        // The message is built before rmdir, which could overwrite errno.
        into.unavailable = std::string(type) + " cannot be mounted (" + std::strerror(errno) + ")";
        ::rmdir(point.c_str());
        return into;
    }
    into.path = point;
    return into;
}

// MNT_DETACH takes the mount out of the tree even while files on it are open, so the directory
// beneath can be removed at once.
void unmountScratch(const TinyDisk& mounted) {
    if (mounted.path.empty()) return;
    ::umount2(mounted.path.c_str(), MNT_DETACH);
    ::rmdir(mounted.path.c_str());
}

const TinyDisk& tinyDisk() {
    return disk;
}

const TinyDisk& bareDisk() {
    return bare;
}

const TinyDisk& smallDisk() {
    return small;
}

const TinyDisk& exfatDisk() {
    return exfat;
}

void mountTinyDisk() {
    // unshare moves only the calling thread; threads created later inherit its namespace.
    if (::unshare(CLONE_NEWNS) != 0)
        sharedUnavailable = std::string("no mount namespace of our own (") + std::strerror(errno) + ")";
    // Nothing mounted here may show up outside this process.
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        sharedUnavailable = std::string("mounts cannot be made private (") + std::strerror(errno) + ")";
    // Called even after a failure above, so that each disk receives the shared reason.
    disk = mountScratch("tmpfs", "size=1m,mode=0700");
    bare = mountScratch("ramfs", "mode=0700");
    small = mountScratch("tmpfs", "size=8m,mode=0700");
    if (sharedUnavailable.empty())
        exfat = mountExfat();
    else
        exfat.unavailable = "no exFAT drive: " + sharedUnavailable;
}

void unmountTinyDisk() {
    for (const TinyDisk* mounted : {&disk, &bare, &small, &exfat})
        unmountScratch(*mounted);
}

} // namespace quindle::test

int main(int argc, char** argv) {
    quindle::test::mountTinyDisk();
    int result = 0;
    {
        // The block ends the application object's life before the disks are unmounted.
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = quindle::test::runAllTests();
    }
    quindle::test::unmountTinyDisk();
    return result;
}
