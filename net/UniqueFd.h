#pragma once

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace quindle {

// close(2) itself; a layer that routes its calls elsewhere brings its own.
struct SystemClose {
    int operator()(int fd) const { return ::close(fd); }
};

// Owns one descriptor and closes it with Close when it goes.
template <class Close> class BasicUniqueFd {
public:
    BasicUniqueFd() = default;
    explicit BasicUniqueFd(int fd) : fd_(fd) {}
    BasicUniqueFd(BasicUniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    BasicUniqueFd& operator=(BasicUniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    BasicUniqueFd(const BasicUniqueFd&) = delete;
    BasicUniqueFd& operator=(const BasicUniqueFd&) = delete;
    ~BasicUniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) Close{}(fd_);
        fd_ = fd;
    }
    // Closes now and tells how that went. Empty afterwards either way: Linux releases the
    // descriptor even when close reports an error, so trying again could close another file.
    std::error_code close() {
        if (fd_ < 0) return {};
        if (Close{}(std::exchange(fd_, -1)) == 0) return {};
        return {errno, std::generic_category()};
    }

private:
    int fd_ = -1;
};

using UniqueFd = BasicUniqueFd<SystemClose>;

} // namespace quindle
