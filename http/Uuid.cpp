#include "http/Uuid.h"

#include <uuid/uuid.h>

#include <cctype>

namespace quindle {

std::string randomUuid() {
    uuid_t bytes;
    uuid_generate_random(bytes);
    // 36 characters and the closing NUL.
    char text[37];
    uuid_unparse_upper(bytes, text);
    return text;
}

std::string randomToken() {
    std::string token;
    for (char c : randomUuid())
        if (c != '-') token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return token;
}

} // namespace quindle
