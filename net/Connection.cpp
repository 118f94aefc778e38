/*
 * Builds the pipe transfer on receive: the callback writes its whole span into the pipe before
 * returning, because the data is not valid any longer than that.
 */
#include "net/Connection.h"

#include <unistd.h>

#include <cerrno>

namespace quindle {

void Connection::receiveToPipe(int pipe, std::size_t maximum, SocketSplice, PipedHandler handler) {
    receive(maximum, [pipe, handler = std::move(handler)](std::span<const std::uint8_t> data, bool isComplete,
                                                         std::error_code error) {
        std::size_t offset = 0;
        while (offset < data.size()) {
            ssize_t written = ::write(pipe, data.data() + offset, data.size() - offset);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                // Bytes already written still count, so offset goes out with the error; a write of
                // 0 sets no errno and is given EPIPE.
                handler(offset, false, std::error_code(written < 0 ? errno : EPIPE, std::system_category()));
                return;
            }
            offset += static_cast<std::size_t>(written);
        }
        handler(offset, isComplete, error);
    });
}

} // namespace quindle
