/*
 * Keeps one process-wide table of system calls, which starts out with the real ones. Callers reach
 * it through sys(), while an override swaps in another table and puts the old one back when it
 * ends. Nothing here locks the table, so a swap must not overlap calls on other threads.
 */
#include "upload/SysCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <utility>

namespace quindle {

namespace {

// Built on first use, so it is ready even for a static object that calls sys() during start-up.
SysCalls& current() {
    static SysCalls calls = SysCalls::real();
    return calls;
}

} // namespace

SysCalls SysCalls::real() {
    // Every member needs a target: calling an empty std::function throws instead of returning -1.
    SysCalls calls;
    calls.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
    // Null offsets make the file's own position advance, so successive splices and writes follow
    // one another.
    calls.splice = [](int pipe, int fd, std::size_t size) {
        return ::splice(pipe, nullptr, fd, nullptr, size, SPLICE_F_MOVE);
    };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.syncFileRange = [](int fd, off_t offset, off_t length, unsigned flags) {
        return ::sync_file_range(fd, offset, length, flags);
    };
    calls.close = [](int fd) { return ::close(fd); };
    calls.link = [](const char* from, const char* to) {
        return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
    };
    calls.fsetxattr = [](int fd, const char* name, const void* value, std::size_t size, int flags) {
        return ::fsetxattr(fd, name, value, size, flags);
    };
    calls.unlink = [](const char* path) { return ::unlink(path); };
    // With flags 0 an existing target is replaced.
    calls.rename = [](const char* from, const char* to, unsigned flags) {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
    };
    calls.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
    calls.fallocate = [](int fd, int mode, off_t offset, off_t length) {
        return ::fallocate(fd, mode, offset, length);
    };
    calls.ftruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
    calls.flock = [](int fd, int operation) { return ::flock(fd, operation); };
    calls.statvfs = [](const char* path, struct statvfs* info) { return ::statvfs(path, info); };
    calls.statfs = [](const char* path, struct statfs* info) { return ::statfs(path, info); };
    // A full pipe gives EAGAIN here instead of a wait.
    calls.spliceSocket = [](int socket, int pipe, std::size_t size) {
        return ::splice(socket, nullptr, pipe, nullptr, size, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    };
    calls.readPipe = [](int pipe, void* data, std::size_t size) { return ::read(pipe, data, size); };
    return calls;
}

// The reference is to the live table, so one kept across an override sees the new calls.
const SysCalls& sys() {
    return current();
}

// Overrides nest: with A and then B installed, B's end brings back A's calls, so they must end in
// reverse order.
SysCallsOverride::SysCallsOverride(SysCalls calls) : previous_(std::exchange(current(), std::move(calls))) {}

SysCallsOverride::~SysCallsOverride() {
    current() = std::move(previous_);
}

} // namespace quindle
