#pragma once

#include "http/Language.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quindle {

// text with each "{{name}}" of slots replaced by its value; a page's web files mark where the
// server's own parts go this way.
std::string fillSlots(std::string_view text,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> slots);
std::string fillSlots(std::string_view text, std::span<const std::pair<std::string_view, std::string>> slots);

// text with '&', '<', '>' and both quotes as markup writes them, for an element or an attribute.
std::string escapeHtml(std::string_view text);

// A text a page shows, marked for translation, under the name of its slot in the page's markup
// or of its entry in the values the page's script reads.
struct PageText {
    std::string_view name;
    std::string_view text;
};

// Each text in language, escaped for markup, under its name: the slots of fillSlots.
std::vector<std::pair<std::string_view, std::string>> markupTexts(Language language,
                                                                  std::span<const PageText> texts);

// A page as both servers write it (http/page/), so the two read as one product: the same
// document, palette, type and spacing around a page's own title (a text marked for translation),
// style rules, content inside <main>, and the scripts after it, in language, with the links that
// switch it to the others.
std::string pageDocument(Language language, std::string_view title, std::string_view style,
                         std::string_view content, std::string_view scripts);

// A script of a page's web files as an element; its text is what the content policy's hash names.
std::string scriptElement(std::string_view script);

// values as JSON inside <script type="application/json" id="ID">: no '<', '>' or '&' that could
// end the element, and the parser turns every escape back into the exact text.
std::string dataElement(std::string_view id, std::string_view json);

} // namespace quindle
