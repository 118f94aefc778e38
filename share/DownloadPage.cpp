#include "share/DownloadPage.h"

#include "http/Page.h"
#include "http/SizeText.h"
#include "share/DownloadRoute.h"

namespace quindle {

namespace {

constexpr std::string_view title = "Quindle · 发到手机";
constexpr std::string_view bytesWord = "字节";

constexpr std::string_view style =
    R"html(.card{margin-top:24px;padding:8px 22px;background:#fff;border:1px solid #dedfea;border-radius:24px}
ul{list-style:none;margin:0;padding:0}
li+li{border-top:1px solid #dedfea}
a{display:flex;align-items:center;gap:14px;padding:14px 0;color:inherit;text-decoration:none;border-radius:14px}
a:focus-visible{outline:3px solid #8587e7;outline-offset:3px}
.text{flex:1;min-width:0}
.name{display:block;font-size:16px;font-weight:600;color:#3d3eb0;word-break:break-word}
.size{display:block;margin-top:4px;font-size:12px;color:#62647a}
.get{flex:none;padding:8px 14px;border-radius:14px;background:#4a4cc7;color:#fff;font-size:14px;font-weight:600}
)html";

constexpr std::string_view head = R"html(<h1>把文件，存到手机。</h1>
<p>点文件名即可下载。iPhone 下载的文件在「文件」App 的「下载」中。</p>
<div class="card">
<ul>
)html";

constexpr std::string_view tail = R"html(</ul>
</div>
<footer>链接仅本次发送有效。局域网 HTTP 传输不加密，请在可信网络中使用。</footer>
</main>
)html";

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
    std::string page = pageDocument(title, style, head);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string name = downloadName(items[i]);
        // Percent-encoded, the link holds nothing that markup would read specially.
        page +=
            "<li><a href=\"files/" + std::to_string(i) + "/" + percentEncode(name, "-._~") + "\" download>";
        page += "<span class=\"text\"><span class=\"name\">" + escapeHtml(name) + "</span>";
        // A folder still being walked has no size to show yet, rather than a wrong one.
        if (items[i].sizeKnown)
            page += "<span class=\"size\">" + humanSize(items[i].size, bytesWord) + "</span>";
        page += "</span>";
        page += "<span class=\"get\" aria-hidden=\"true\">下载</span></a></li>\n";
    }
    page += tail;
    return page;
}

} // namespace quindle
