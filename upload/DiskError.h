#pragma once

#include <string_view>
#include <system_error>

namespace quindle {

// The disk step that failed. Each has its own answer text, which diskFailureMessage() gives.
enum class DiskError {
    cannotCreate = 1,
    writeFailed,
    quarantineFailed,
    syncFailed,
    closeFailed,
    linkFailed,
    tooManyNames,
};

const std::error_category& diskCategory();
std::error_code make_error_code(DiskError error);

// The text an upload is answered with when its disk work failed with error; empty for an
// error that did not come from here.
std::string_view diskFailureMessage(std::error_code error);

} // namespace quindle

template <> struct std::is_error_code_enum<quindle::DiskError> : std::true_type {};
