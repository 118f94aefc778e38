#include "share/DownloadPage.h"

#include "http/Decoding.h"
#include "http/Messages.h"
#include "http/Page.h"
#include "http/SizeText.h"
#include "share/DownloadPageTexts.h"
#include "share/DownloadRoute.h"
#include "share/page/DownloadWeb.h"

#include <nlohmann/json.hpp>

namespace quindle {

namespace {

// The texts as a JSON array, for the page's script to fill their boxes from, and what the script
// says of a copy.
std::string values(Language language, std::span<const SharedItem> items) {
    nlohmann::json values = {{"texts", nlohmann::json::array()}};
    for (const SharedItem& item : items)
        if (item.isText) values["texts"].push_back(item.text);
    for (const PageText& text : downloadPageTexts::script)
        values[std::string(text.name)] = translated(language, text.text);
    return values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string downloadPage(std::span<const SharedItem> items, Language language) {
    const std::string copy = escapeHtml(translated(language, downloadPageTexts::copy));
    const std::string download = escapeHtml(translated(language, downloadPageTexts::download));
    std::string list;
    bool anyText = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string name = downloadName(items[i]);
        const std::string href = "files/" + std::to_string(i) + "/" + percentEncode(name, "-._~");
        // A direction override would make "\u{202e}evil_txt.exe" read as another extension.
        const std::string plainName = withHiddenFormatShown(name);
        const std::string shownName = escapeHtml(plainName);
        if (items[i].isText) {
            // Filled by the script from the data block: the text never passes through markup.
            anyText = true;
            list += "<li class=\"note\"><pre class=\"words\" tabindex=\"0\"></pre><div class=\"tools\">"
                    "<button type=\"button\" class=\"copy\">" +
                    copy + "</button><span class=\"said\" role=\"status\"></span><a href=\"" + href +
                    "\" download>" + escapeHtml(formatted(language, downloadPageTexts::saveAs, {plainName})) +
                    "</a></div></li>\n";
            continue;
        }
        // Percent-encoded, the link holds nothing that markup would read specially.
        list += "<li><a href=\"" + href + "\" download>";
        list += "<span class=\"text\"><span class=\"name\">" + shownName + "</span>";
        // A folder still being walked has no size to show yet, rather than a wrong one.
        if (items[i].sizeKnown)
            list += "<span class=\"size\">" +
                    humanSize(items[i].size, translated(language, messages::bytesWord)) + "</span>";
        list += "</span>";
        list += "<span class=\"get\" aria-hidden=\"true\">" + download + "</span></a></li>\n";
    }
    // The script is there only for the texts' boxes.
    const std::string scripts =
        anyText ? dataElement("values", values(language, items)) + scriptElement(web::share::script) : "";
    auto slots = markupTexts(language, downloadPageTexts::markup);
    slots.emplace_back("items", std::move(list));
    return pageDocument(language, downloadPageTexts::title, web::share::style,
                        fillSlots(web::share::content, slots), scripts);
}

} // namespace quindle
