#pragma once

#include <string>
#include <string_view>

namespace quindle {

// A page as both servers write it, so the two read as one product: the same document start,
// palette, type and spacing around a page's own title, style rules and content.
std::string pageDocument(std::string_view title, std::string_view style, std::string_view content);

} // namespace quindle
