#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "net/Result.h"
#include "upload/DiskError.h"
#include "upload/SysCalls.h"

// The commit of a written upload under its final name. The calls that stamp, sync, close and
// name the file go through sys(), so tests can make them fail; the duplicate descriptor does not.
namespace quindle {

struct CommittedFile {
    std::string name; // the final name alone
    std::string path; // the folder joined with it
};

// Stamps the temporary file, gives it newFileMode(), syncs and closes it (fd is empty afterwards
// whenever close was reached), gives it the first free candidate name in the folder, removes the
// temporary name (temporary is empty once it is gone) and syncs the folder, so the file keeps its
// name through a power cut from the moment this returns. On a drive that holds no hard links the
// file is renamed instead, and its name is the nearest one such drives hold (driveSafeName).
Result<CommittedFile>
commitFile(SysFd& fd, std::optional<std::string>& temporary, const std::string& directory,
           const std::string& filename,
           std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

} // namespace quindle
