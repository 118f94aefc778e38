#include "upload/Route.h"

#include "http/Messages.h"

namespace quindle {

std::variant<Refusal, UploadRoute> routeUpload(const RequestHead& head, std::string_view prefix) {
    if (head.method == "GET" && head.path == prefix && !head.query) {
        const std::string* length = head.header("content-length");
        if (length != nullptr && *length != "0") return Refusal{400, messages::pageWithBody};
        return UploadRoute::page;
    }
    if (head.method == "POST" && head.path == std::string(prefix) + "upload") return UploadRoute::upload;
    if (head.method == "POST" && head.path == std::string(prefix) + "text") return UploadRoute::text;
    return Refusal{404, messages::noSuchRoute};
}

} // namespace quindle
