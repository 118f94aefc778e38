#pragma once

#include <sys/types.h>

namespace quindle {

// The mode any program gives a new file: 0666 less the umask the process had when this was
// first called.
mode_t newFileMode();

} // namespace quindle
