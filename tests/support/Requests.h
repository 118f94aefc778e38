#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quindle::test {

// The head of a request to a tokened address as the page sends it: target follows the prefix
// (a route and its query), Origin is the address itself, and Content-Length is there when given.
std::string requestHead(std::string_view method, std::string_view authority, std::string_view prefix,
                        std::string_view target, std::optional<std::size_t> length);

// One piece of a file the page sends under its upload id: body is the file's bytes from offset.
std::string pieceRequest(std::string_view authority, std::string_view prefix, std::string_view id,
                         std::string_view name, std::int64_t size, std::int64_t offset,
                         std::string_view body);

} // namespace quindle::test
