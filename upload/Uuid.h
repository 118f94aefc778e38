#pragma once

#include <string>

namespace quindle {

// A new random (version 4) UUID in its 36-character upper-case text form.
std::string randomUuid();

} // namespace quindle
