#include "upload/UploadPage.h"

#include "http/Limits.h"
#include "http/Page.h"
#include "http/SizeText.h"
#include "upload/UploadLimits.h"
#include "upload/UploadMessages.h"
#include "upload/page/UploadWeb.h"

#include <nlohmann/json.hpp>

namespace quindle {

namespace {

constexpr std::string_view title = "Quindle · 发到电脑";

// What the page must write or check as the server does, so that each lives here once, and the
// page's own texts (upload/page/texts.json), so that its script holds none.
std::string values() {
    const nlohmann::json values = {
        {"textLimit", limits::maxTextBytes},
        {"filesAtOnce", limits::filesAtOnce},
        {"uploadId", {{"length", limits::uploadIdLength}, {"digits", limits::uploadIdDigits}}},
        {"size",
         {{"bytesWord", messages::bytesWord},
          {"units", sizeFormat::units},
          {"step", sizeFormat::step},
          {"nextUnitAt", sizeFormat::nextUnitAt},
          {"wholeAt", sizeFormat::wholeAt}}},
        {"savedPrefix", messages::savedPrefix},
        {"textTooLarge", messages::textTooLarge},
        {"texts", nlohmann::json::parse(web::upload::texts)},
    };
    return values.dump();
}

} // namespace

const std::string& uploadPage() {
    static const std::string page =
        pageDocument(title, web::upload::style, web::upload::content,
                     dataElement("values", values()) + scriptElement(web::upload::script));
    return page;
}

} // namespace quindle
