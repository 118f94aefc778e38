#pragma once

#include "http/Refusal.h"
#include "http/RequestHead.h"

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

// A route, with the upload id the path of a file in pieces names.
struct RoutedUpload {
    UploadRoute route;
    // 32 lower-case hexadecimal digits for the routes of a file in pieces, inside the head's
    // path; empty for the others.
    std::string_view uploadId;
    bool operator==(const RoutedUpload&) const = default;
};

// Chooses between the page, a file upload, a text and the routes of a file in pieces for a head
// that already passed validateHead with the same prefix; anything else is refused.
std::variant<Refusal, RoutedUpload> routeUpload(const RequestHead& head, std::string_view prefix);

} // namespace quindle
