#include "upload/BodyPipe.h"

#include "upload/UploadLimits.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quindle {

Result<BodyPipe> openBodyPipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::error_code(errno, std::system_category());
    BodyPipe pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
    // A larger pipe takes more of the socket per call. Refused past the system's or the user's
    // limit, which leaves it at its size so far.
    ::fcntl(pipe.writeEnd.get(), F_SETPIPE_SZ, static_cast<int>(limits::pipeSize));
    int capacity = ::fcntl(pipe.writeEnd.get(), F_GETPIPE_SZ);
    if (capacity <= 0) return std::error_code(errno, std::system_category());
    pipe.capacity = static_cast<std::size_t>(capacity);
    return pipe;
}

} // namespace quindle
