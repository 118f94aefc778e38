/*
 * Turns the details of a saved file into one record.
 */
#include "upload/ReceivedFile.h"

#include "http/Uuid.h"

#include <utility>

namespace quindle {

ReceivedFile receivedNow(std::string path, std::int64_t size, std::string peer, std::string uploadId) {
    // Filled by member order: swapped strings would still compile.
    return ReceivedFile{randomUuid(), std::move(path), std::chrono::system_clock::now(),
                        size,         std::move(peer), std::move(uploadId)};
}

} // namespace quindle
