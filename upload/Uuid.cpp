/*
 * Makes a random UUID with libuuid and returns it as upper-case text.
 */
#include "upload/Uuid.h"

#include <uuid/uuid.h>

namespace quindle {

std::string randomUuid() {
    uuid_t bytes;
    uuid_generate_random(bytes);
    // 36 characters and the terminating null that uuid_unparse_upper writes.
    char text[37];
    uuid_unparse_upper(bytes, text);
    return text;
}

} // namespace quindle
