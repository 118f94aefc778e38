#include "http/Page.h"

#include "http/page/PageWeb.h"

namespace quindle {

std::string fillSlots(std::string_view text,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> slots) {
    std::string filled;
    filled.reserve(text.size());
    while (!text.empty()) {
        const std::size_t open = text.find("{{");
        const std::size_t close = open == std::string_view::npos ? open : text.find("}}", open);
        if (close == std::string_view::npos) break;
        filled.append(text.substr(0, open));
        const std::string_view name = text.substr(open + 2, close - open - 2);
        bool known = false;
        for (const auto& [slot, value] : slots) {
            if (slot != name) continue;
            filled.append(value);
            known = true;
        }
        if (!known) filled.append(text.substr(open, close + 2 - open));
        text.remove_prefix(close + 2);
    }
    filled.append(text);
    return filled;
}

// The icon in the frame is the app's own symbol (packaging/quindle.svg) inside the page, so the
// browser asks the server for no /favicon.ico; the policy lets images come from data: for it.
std::string pageDocument(std::string_view title, std::string_view style, std::string_view content,
                         std::string_view scripts) {
    const std::string styles = std::string(web::page::baseStyle) + std::string(style);
    return fillSlots(web::page::frame,
                     {{"title", title}, {"style", styles}, {"content", content}, {"scripts", scripts}});
}

std::string scriptElement(std::string_view script) {
    std::string element = "<script type=\"module\">";
    element.append(script).append("</script>\n");
    return element;
}

std::string dataElement(std::string_view id, std::string_view json) {
    std::string element = "<script type=\"application/json\" id=\"";
    element.append(id).append("\">");
    for (char c : json) {
        if (c == '<')
            element += "\\u003c";
        else if (c == '>')
            element += "\\u003e";
        else if (c == '&')
            element += "\\u0026";
        else
            element += c;
    }
    element += "</script>\n";
    return element;
}

} // namespace quindle
