/*
 * Builds HTTP/1.1 requests as plain strings, without sending them; pieceRequest composes the
 * upload's target and lets requestHead write the head around it.
 */
#include "tests/support/Requests.h"

namespace quindle::test {

std::string requestHead(std::string_view method, std::string_view authority, std::string_view prefix,
                        std::string_view target, std::optional<std::size_t> length) {
    std::string head = std::string(method) + " " + std::string(prefix) + std::string(target) +
                       " HTTP/1.1\r\nHost: " + std::string(authority) + "\r\nOrigin: http://" +
                       std::string(authority) + "\r\n";
    // An absent length leaves the header out, while a length of 0 still writes it.
    if (length) head += "Content-Length: " + std::to_string(*length) + "\r\n";
    return head + "\r\n";
}

std::string pieceRequest(std::string_view authority, std::string_view prefix, std::string_view id,
                         std::string_view name, std::int64_t size, std::int64_t offset,
                         std::string_view body) {
    // The name is inserted as given, so one with a space or & must arrive already percent-encoded.
    const std::string target = "uploads/" + std::string(id) + "?name=" + std::string(name) +
                               "&size=" + std::to_string(size) + "&offset=" + std::to_string(offset);
    return requestHead("PUT", authority, prefix, target, body.size()) + std::string(body);
}

} // namespace quindle::test
