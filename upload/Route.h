#pragma once

#include "http/Refusal.h"
#include "http/RequestHead.h"

#include <optional>
#include <string_view>
#include <variant>

namespace quindle {

enum class UploadRoute {
    page,
    upload,
    text,
    // A file that may arrive over several requests, under an upload id in the path: bytes from an
    // offset, how many are held, and cancelling.
    piece,
    pieceState,
    pieceCancel,
};

// Chooses between the page, a file upload, a text and the routes of a file in pieces for a head
// that already passed validateHead with the same prefix; anything else is refused.
std::variant<Refusal, UploadRoute> routeUpload(const RequestHead& head, std::string_view prefix);

// The upload id of a path under prefix + "uploads/": 32 lower-case hexadecimal digits.
std::optional<std::string_view> uploadIdOf(std::string_view path, std::string_view prefix);

} // namespace quindle
