#pragma once

#include "http/Refusal.h"
#include "http/RequestHead.h"

#include <string_view>
#include <variant>

namespace quindle {

enum class UploadRoute { page, upload, text };

// Chooses between the page, a file upload and a text for a head that already passed
// validateHead with the same prefix; anything else is refused.
std::variant<Refusal, UploadRoute> routeUpload(const RequestHead& head, std::string_view prefix);

} // namespace quindle
