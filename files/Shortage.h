#pragma once

#include <cerrno>

namespace quindle {

// Whether a failure is running out of descriptors or memory: no reason to leave an entry out
// of a folder's zip or size, which would then look complete without it.
inline bool isShortage(int number) {
    return number == EMFILE || number == ENFILE || number == ENOMEM;
}

} // namespace quindle
