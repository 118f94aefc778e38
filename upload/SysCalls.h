#pragma once

#include "net/UniqueFd.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace quindle {

// The system calls of the upload path, gathered so a test can make any of them
// fail on demand. Each keeps its POSIX contract: -1 (or a negative count) with
// errno set on failure.
struct SysCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    // From a pipe into a file at its position: the write of bytes that never pass through here.
    std::function<ssize_t(int pipe, int fd, std::size_t size)> splice;
    std::function<int(int fd)> fsync;
    std::function<int(int fd, off_t offset, off_t length, unsigned flags)> syncFileRange;
    std::function<int(int fd)> close;
    // Follows a link at from, so that /proc/self/fd/N names the open file itself.
    std::function<int(const char* from, const char* to)> link;
    std::function<int(int fd, const char* name, const void* value, std::size_t size, int flags)> fsetxattr;
    std::function<int(const char* path)> unlink;
    // renameat2 in the working folder; RENAME_NOREPLACE refuses an existing name as link does.
    std::function<int(const char* from, const char* to, unsigned flags)> rename;
    std::function<int(int fd, mode_t mode)> fchmod;
    // Reserves a file's blocks ahead of its bytes, and punches them out again.
    std::function<int(int fd, int mode, off_t offset, off_t length)> fallocate;
    // Cuts a file to its length, which also drops blocks reserved past its end.
    std::function<int(int fd, off_t length)> ftruncate;
    // The advisory lock that marks a temporary file as owned by a running receiver.
    std::function<int(int fd, int operation)> flock;
    // Free space and read-only flag of the file system a path is on.
    std::function<int(const char* path, struct statvfs* info)> statvfs;
    // The file system's type, which sets the largest file it holds.
    std::function<int(const char* path, struct statfs* info)> statfs;
    // From the socket into the body's pipe without waiting: the read of bytes that never pass
    // through here.
    std::function<ssize_t(int socket, int pipe, std::size_t size)> spliceSocket;
    // Out of the body's pipe, where the file takes no spliced bytes.
    std::function<ssize_t(int pipe, void* data, std::size_t size)> readPipe;

    // The real calls.
    static SysCalls real();
};

// The calls in force; the real ones unless a test has put others in place.
const SysCalls& sys();

struct SysClose {
    int operator()(int fd) const { return sys().close(fd); }
};

// A descriptor of the upload path: closed through the calls in force when it goes, so a
// scripted close sees it like every other call.
using SysFd = BasicUniqueFd<SysClose>;

// Puts scripted calls in place for its lifetime and then brings back the ones
// before it. For tests only; install it before any upload runs on another thread.
class SysCallsOverride {
public:
    explicit SysCallsOverride(SysCalls calls);
    ~SysCallsOverride();
    SysCallsOverride(const SysCallsOverride&) = delete;
    SysCallsOverride& operator=(const SysCallsOverride&) = delete;

private:
    SysCalls previous_;
};

} // namespace quindle
