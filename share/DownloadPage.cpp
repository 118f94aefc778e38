#include "share/DownloadPage.h"

#include "http/Decoding.h"
#include "http/Messages.h"
#include "http/Page.h"
#include "http/SizeText.h"
#include "share/DownloadRoute.h"
#include "share/page/DownloadWeb.h"

#include <nlohmann/json.hpp>

namespace quindle {

namespace {

constexpr std::string_view title = "Quindle · 发到手机";

// The texts as a JSON array, for the page's script to fill their boxes from.
std::string textData(std::span<const SharedItem> items) {
    nlohmann::json texts = nlohmann::json::array();
    for (const SharedItem& item : items)
        if (item.isText) texts.push_back(item.text);
    return texts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::string downloadPage(std::span<const SharedItem> items) {
    std::string list;
    bool anyText = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string name = downloadName(items[i]);
        const std::string href = "files/" + std::to_string(i) + "/" + percentEncode(name, "-._~");
        // A direction override would make "\u{202e}evil_txt.exe" read as another extension.
        const std::string shownName = escapeHtml(withHiddenFormatShown(name));
        if (items[i].isText) {
            // Filled by the script from the data block: the text never passes through markup.
            anyText = true;
            list += "<li class=\"note\"><pre class=\"words\" tabindex=\"0\"></pre><div class=\"tools\">"
                    "<button type=\"button\" class=\"copy\">复制</button>"
                    "<span class=\"said\" role=\"status\"></span><a href=\"" +
                    href + "\" download>存为 " + shownName + "</a></div></li>\n";
            continue;
        }
        // Percent-encoded, the link holds nothing that markup would read specially.
        list += "<li><a href=\"" + href + "\" download>";
        list += "<span class=\"text\"><span class=\"name\">" + shownName + "</span>";
        // A folder still being walked has no size to show yet, rather than a wrong one.
        if (items[i].sizeKnown)
            list += "<span class=\"size\">" + humanSize(items[i].size, messages::bytesWord) + "</span>";
        list += "</span>";
        list += "<span class=\"get\" aria-hidden=\"true\">下载</span></a></li>\n";
    }
    // The script is there only for the texts' boxes.
    const std::string scripts =
        anyText ? dataElement("texts", textData(items)) + scriptElement(web::share::script) : "";
    return pageDocument(title, web::share::style, fillSlots(web::share::content, {{"items", list}}), scripts);
}

} // namespace quindle
