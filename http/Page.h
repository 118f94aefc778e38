#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quindle {

// text with each "{{name}}" of slots replaced by its value; a page's web files mark where the
// server's own parts go this way.
std::string fillSlots(std::string_view text,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> slots);

// A page as both servers write it (http/page/), so the two read as one product: the same
// document, palette, type and spacing around a page's own title, style rules, content inside
// <main>, and the scripts after it.
std::string pageDocument(std::string_view title, std::string_view style, std::string_view content,
                         std::string_view scripts);

// A script of a page's web files as an element; its text is what the content policy's hash names.
std::string scriptElement(std::string_view script);

// values as JSON inside <script type="application/json" id="ID">: no '<', '>' or '&' that could
// end the element, and the parser turns every escape back into the exact text.
std::string dataElement(std::string_view id, std::string_view json);

} // namespace quindle
