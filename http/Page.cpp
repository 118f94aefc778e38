/*
 * Joins fixed HTML fragments and the caller's three texts into one document, in a single
 * allocation. The texts go in verbatim, so the caller must escape what is not meant as markup.
 */
#include "http/Page.h"

namespace quindle {

namespace {

constexpr std::string_view start = R"html(<!doctype html>
<html lang="zh-CN">
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>)html";

constexpr std::string_view baseStyle = R"html(</title>
<style>
*{box-sizing:border-box}
body{margin:0;background:#f5f5fa;color:#24243b;font-family:system-ui,-apple-system,sans-serif;padding:28px 22px}
main{max-width:460px;margin:4vh auto}
small{letter-spacing:.14em;color:#4a4cc7;font-weight:700}
h1{font-size:38px;letter-spacing:-.04em;margin:18px 0 12px}
p{line-height:1.7;color:#62647a}
)html";

// Follows the page's own rules, so this footer rule wins over an equally specific one there. Main
// stays open, so the content lands inside it.
constexpr std::string_view styleEnd = R"html(footer{font-size:12px;color:#62647a;margin-top:24px;line-height:1.7}
</style>
<main>
<small>QUINDLE / 局域网直传</small>
)html";

} // namespace

std::string pageDocument(std::string_view title, std::string_view style, std::string_view content) {
    std::string page;
    page.reserve(start.size() + title.size() + baseStyle.size() + style.size() + styleEnd.size() + content.size());
    page.append(start).append(title).append(baseStyle).append(style).append(styleEnd).append(content);
    return page;
}

} // namespace quindle
