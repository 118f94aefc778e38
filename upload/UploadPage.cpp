#include "upload/UploadPage.h"

#include "http/Limits.h"
#include "http/Page.h"
#include "http/SizeText.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"
#include "upload/UploadPageTexts.h"
#include "upload/page/UploadWeb.h"

#include <nlohmann/json.hpp>

#include <array>

namespace quindle {

namespace {

// What the page must write or check as the server does, so that each lives here once, and the
// page's own texts, so that its script holds none.
std::string values(Language language) {
    nlohmann::json texts = nlohmann::json::object();
    for (const PageText& text : uploadPageTexts::script)
        texts[std::string(text.name)] = translated(language, text.text);
    // The page tells a saved file's answer by what comes before the name.
    const std::string_view saved = translated(language, messages::saved);
    const nlohmann::json values = {
        {"textLimit", limits::maxTextBytes},
        {"filesAtOnce", limits::filesAtOnce},
        {"uploadId", {{"length", limits::uploadIdLength}, {"digits", limits::uploadIdDigits}}},
        {"size",
         {{"bytesWord", translated(language, messages::bytesWord)},
          {"units", sizeFormat::units},
          {"step", sizeFormat::step},
          {"nextUnitAt", sizeFormat::nextUnitAt},
          {"wholeAt", sizeFormat::wholeAt}}},
        {"savedPrefix", saved.substr(0, saved.find("%1"))},
        {"textTooLarge", translated(language, messages::textTooLarge)},
        {"texts", texts},
    };
    return values.dump();
}

std::string page(Language language) {
    const auto slots = markupTexts(language, uploadPageTexts::markup);
    return pageDocument(language, uploadPageTexts::title, web::upload::style,
                        fillSlots(web::upload::content, slots),
                        dataElement("values", values(language)) + scriptElement(web::upload::script));
}

} // namespace

const std::string& uploadPage(Language language) {
    static const std::array<std::string, 3> pages = {
        page(Language::simplifiedChinese), page(Language::traditionalChinese), page(Language::english)};
    return pages[static_cast<std::size_t>(language)];
}

} // namespace quindle
