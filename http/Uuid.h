#pragma once

#include <string>

namespace quindle {

// A new random (version 4) UUID in its 36-character upper-case text form.
std::string randomUuid();

// The 32 lower-case hex digits of a new random UUID: the one-time token of an address.
std::string randomToken();

} // namespace quindle
