/*
 * Gives failed disk steps an error category of their own, so they travel as a std::error_code and
 * can still be turned into an answer text. The number alone means nothing: diskFailureMessage
 * looks at the category first.
 */
#include "upload/DiskError.h"

#include "upload/UploadMessages.h"

#include <string>

namespace quindle {

namespace {

class DiskCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "quindle.disk"; }
    std::string message(int value) const override { return std::string(diskFailureMessage({value, *this})); }
};

} // namespace

const std::error_category& diskCategory() {
    // Categories compare by address, so every code must refer to this one object.
    static const DiskCategory category;
    return category;
}

std::error_code make_error_code(DiskError error) {
    return {static_cast<int>(error), diskCategory()};
}

std::string_view diskFailureMessage(std::error_code error) {
    // Without this, errno 5 from the system category would read as closeFailed.
    if (error.category() != diskCategory()) return {};
    switch (static_cast<DiskError>(error.value())) {
    case DiskError::cannotCreate:
        return messages::cannotCreate;
    case DiskError::writeFailed:
        return messages::writeFailed;
    case DiskError::quarantineFailed:
        return messages::quarantineFailed;
    case DiskError::syncFailed:
        return messages::syncFailed;
    case DiskError::closeFailed:
        return messages::closeFailed;
    case DiskError::linkFailed:
        return messages::linkFailed;
    case DiskError::tooManyNames:
        return messages::tooManyNames;
    }
    // Reached by a value outside the enum, such as 0.
    return {};
}

} // namespace quindle
