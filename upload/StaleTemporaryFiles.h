#pragma once

#include <cstddef>
#include <string>

namespace quindle {

// Removes the temporary files in the folder that no running receiver holds: regular files of
// this user named temporaryPrefix + a UUID whose lock can be taken, whatever their age. They are
// what a receiver ended without its clean-up (a crash, a kill) leaves behind. Returns how many
// went.
std::size_t removeStaleTemporaryFiles(const std::string& directory);

} // namespace quindle
