/*
 * Makes a saved file's record; two calls for one path give unequal records.
 */
#include "upload/ReceivedFile.h"

#include "http/Uuid.h"

#include <utility>

namespace quindle {

ReceivedFile receivedNow(std::string path, std::int64_t size) {
    return ReceivedFile{randomUuid(), std::move(path), std::chrono::system_clock::now(), size};
}

} // namespace quindle
