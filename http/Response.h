#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quindle {

std::string_view reasonPhrase(int status);

// The head of an answer: status line, Content-Type (the whole value), Content-Length (left out
// for a body of unknown length), the fixed lines every answer carries, then extraLines (each
// "Name: value", CRLF-separated) and the empty line. Servers that stream a body send this first.
std::string buildHead(int status, std::string_view contentType, std::optional<std::uint64_t> contentLength,
                      std::string_view extraLines = {});

// The whole HTTP/1.1 answer: the page as HTML, anything else as {"message": text}; extraLines
// as for buildHead.
std::string buildResponse(int status, std::string_view message, bool html = false,
                          std::string_view extraLines = {});

// The answer to a HEAD request: the head of the answer GET would get, its Content-Length
// included, without the body.
std::string headOnly(std::string answer);

} // namespace quindle
