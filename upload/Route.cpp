/*
 * Maps a request's method and path to a route or a refusal, looking at the head alone. Fixed paths
 * are compared whole; a path under uploads/ has its id checked before its method. What matches
 * nothing ends in the 404.
 */
#include "upload/Route.h"

#include "http/Messages.h"
#include "http/RequestLanguage.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"

#include <optional>

namespace quindle {

namespace {

// The upload id of a path under prefix + "uploads/".
std::optional<std::string_view> uploadIdOf(std::string_view path, std::string_view prefix) {
    constexpr std::string_view folder = "uploads/";
    if (!path.starts_with(prefix) || !path.substr(prefix.size()).starts_with(folder)) return std::nullopt;
    std::string_view id = path.substr(prefix.size() + folder.size());
    // The id must be the whole rest of the path, so a trailing slash already makes it too long.
    if (id.size() != limits::uploadIdLength ||
        id.find_first_not_of(limits::uploadIdDigits) != std::string_view::npos)
        return std::nullopt;
    // A view into the caller's path, valid only as long as that string.
    return id;
}

} // namespace

std::variant<Refusal, RoutedUpload> routeUpload(const RequestHead& head, std::string_view prefix) {
    // A query that isLanguageQuery rejects falls through to the 404.
    if (head.method == "GET" && head.path == prefix && (!head.query || isLanguageQuery(*head.query))) {
        const std::string* length = head.header("content-length");
        // Compared as text, so "00" counts as a body.
        if (length != nullptr && *length != "0") return Refusal{400, messages::pageWithBody};
        return RoutedUpload{UploadRoute::page, {}};
    }
    if (head.method == "POST" && head.path == std::string(prefix) + "upload")
        return RoutedUpload{UploadRoute::upload, {}};
    if (head.method == "POST" && head.path == std::string(prefix) + "text")
        return RoutedUpload{UploadRoute::text, {}};
    if (head.path.starts_with(std::string(prefix) + "uploads/")) {
        auto id = uploadIdOf(head.path, prefix);
        // A malformed id gets 400 whatever the method; a well-formed one with, say, POST reaches
        // the 404.
        if (!id) return Refusal{400, messages::badUploadId};
        if (head.method == "PUT") return RoutedUpload{UploadRoute::piece, *id};
        if (head.method == "GET" || head.method == "DELETE") {
            const std::string* length = head.header("content-length");
            if (length != nullptr && *length != "0") return Refusal{400, messages::badPiece};
            return RoutedUpload{head.method == "GET" ? UploadRoute::pieceState : UploadRoute::pieceCancel,
                                *id};
        }
    }
    return Refusal{404, messages::noSuchRoute};
}

} // namespace quindle
