#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/Result.h"
#include "upload/DiskError.h"
#include "upload/SysCalls.h"

// The file an upload is written to before it has its name. Its creation and release go through
// sys(), so tests can make them fail.
namespace quindle {

struct TemporaryFile {
    SysFd fd;
    std::string path;
};

inline constexpr std::string_view temporaryPrefix = ".quindle-upload-";

// Creates an empty, owner-only temporary file with a fresh random name directly in
// the folder, holding its lock (see removeStaleTemporaryFiles) for as long as the descriptor is
// open. It never opens an existing entry or follows a symbolic link.
Result<TemporaryFile> createTemporaryFile(const std::string& directory);

// Closes a still-open descriptor and removes the temporary name, ignoring errors.
// After a commit the data stays under its final name.
void releaseTemporaryFile(SysFd& fd, std::optional<std::string>& temporary);

} // namespace quindle
