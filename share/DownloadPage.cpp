#include "share/DownloadPage.h"

#include "http/Decoding.h"
#include "http/Page.h"
#include "http/SizeText.h"
#include "share/DownloadRoute.h"

#include <nlohmann/json.hpp>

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
.note{padding:14px 0}
.words{margin:0;padding:12px 14px;max-height:50vh;overflow:auto;background:#f5f5fa;border-radius:14px;font:15px/1.6 ui-monospace,monospace;white-space:pre-wrap;overflow-wrap:anywhere;-webkit-user-select:text;user-select:text}
.words a{display:inline;padding:0;color:#3d3eb0;text-decoration:underline;border-radius:0}
.tools{display:flex;align-items:center;flex-wrap:wrap;gap:10px 14px;margin-top:10px}
.copy{padding:8px 14px;border:0;border-radius:14px;background:#4a4cc7;color:#fff;font:inherit;font-size:14px;font-weight:600}
.copy:focus-visible{outline:3px solid #8587e7;outline-offset:3px}
.said{flex:1;min-width:0;font-size:13px;color:#62647a}
.tools a{display:inline;padding:0;font-size:13px;color:#3d3eb0;text-decoration:underline}
)html";

// Fills each text box from the data block, every piece a text node and each web address a link,
// and copies a text on its button: the asynchronous clipboard exists only on secure pages, so a
// phone on the LAN address selects the text and copies the selection.
constexpr std::string_view script = R"html(<script>
(function () {
  var data = document.getElementById("texts");
  if (!data) return;
  var texts = JSON.parse(data.textContent);
  var address = /https?:\/\/[A-Za-z0-9\-._~:\/?#\[\]@!$&'()*+,;=%]+/g;
  function fill(box, text) {
    var at = 0, found;
    address.lastIndex = 0;
    while ((found = address.exec(text)) !== null) {
      var url = found[0].replace(/[.,;:!?'()\[\]]+$/, "");
      if (url.indexOf("://") + 3 >= url.length) continue;
      box.appendChild(document.createTextNode(text.slice(at, found.index)));
      var link = document.createElement("a");
      link.href = url;
      link.rel = "noopener noreferrer";
      link.target = "_blank";
      link.textContent = url;
      box.appendChild(link);
      at = found.index + url.length;
      address.lastIndex = at;
    }
    box.appendChild(document.createTextNode(text.slice(at)));
  }
  function copy(text, box, said) {
    function tell(copied) {
      said.textContent = copied ? "已复制" : "无法自动复制：请长按上面的文字，全选后拷贝";
    }
    function bySelection() {
      var range = document.createRange();
      range.selectNodeContents(box);
      var selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      // The text exactly as sent, not as the page lays it out.
      function put(event) {
        if (!event.clipboardData) return;
        event.clipboardData.setData("text/plain", text);
        event.preventDefault();
      }
      document.addEventListener("copy", put);
      var copied = false;
      try { copied = document.execCommand("copy"); } catch (error) { copied = false; }
      document.removeEventListener("copy", put);
      tell(copied);
    }
    if (window.isSecureContext && navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(text).then(function () { tell(true); }, bySelection);
    else
      bySelection();
  }
  var notes = document.querySelectorAll(".note");
  for (var i = 0; i < notes.length && i < texts.length; ++i) {
    (function (note, text) {
      var box = note.querySelector(".words"), said = note.querySelector(".said");
      fill(box, text);
      note.querySelector(".copy").addEventListener("click", function () { copy(text, box, said); });
    })(notes[i], texts[i]);
  }
})();
</script>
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

// The texts as a JSON array that can stand inside a script element: no '<' that could end it,
// and the parser turns every escape back into the exact text.
std::string textData(std::span<const SharedItem> items) {
    nlohmann::json texts = nlohmann::json::array();
    for (const SharedItem& item : items)
        if (item.isText) texts.push_back(item.text);
    const std::string json = texts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string safe;
    safe.reserve(json.size());
    for (char c : json) {
        if (c == '<')
            safe += "\\u003c";
        else if (c == '>')
            safe += "\\u003e";
        else if (c == '&')
            safe += "\\u0026";
        else
            safe += c;
    }
    return safe;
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
    std::string page = pageDocument(title, style, head);
    bool anyText = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string name = downloadName(items[i]);
        const std::string href = "files/" + std::to_string(i) + "/" + percentEncode(name, "-._~");
        // A direction override would make "\u{202e}evil_txt.exe" read as another extension.
        const std::string shownName = escapeHtml(withHiddenFormatShown(name));
        if (items[i].isText) {
            // Filled by the script from the data block: the text never passes through markup.
            anyText = true;
            page += "<li class=\"note\"><pre class=\"words\" tabindex=\"0\"></pre><div class=\"tools\">"
                    "<button type=\"button\" class=\"copy\">复制</button>"
                    "<span class=\"said\" role=\"status\"></span><a href=\"" +
                    href + "\" download>存为 " + shownName + "</a></div></li>\n";
            continue;
        }
        // Percent-encoded, the link holds nothing that markup would read specially.
        page += "<li><a href=\"" + href + "\" download>";
        page += "<span class=\"text\"><span class=\"name\">" + shownName + "</span>";
        // A folder still being walked has no size to show yet, rather than a wrong one.
        if (items[i].sizeKnown)
            page += "<span class=\"size\">" + humanSize(items[i].size, bytesWord) + "</span>";
        page += "</span>";
        page += "<span class=\"get\" aria-hidden=\"true\">下载</span></a></li>\n";
    }
    page += tail;
    if (anyText) {
        page += "<script type=\"application/json\" id=\"texts\">" + textData(items) + "</script>\n";
        page += script;
    }
    return page;
}

} // namespace quindle
