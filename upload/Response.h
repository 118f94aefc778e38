#pragma once

#include <string>
#include <string_view>

namespace quindle {

std::string_view reasonPhrase(int status);

// The whole HTTP/1.1 answer: the page as HTML, anything else as {"message": text}.
std::string buildResponse(int status, std::string_view message, bool html = false);

} // namespace quindle
