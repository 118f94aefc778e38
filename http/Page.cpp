#include "http/Page.h"

namespace quindle {

namespace {

// The icon is the app's own symbol (packaging/quindle.svg) inside the page, so the browser asks
// the server for no /favicon.ico; the policy lets images come from data: for it.
constexpr std::string_view start = R"html(<!doctype html>
<html lang="zh-CN">
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<link rel="icon" href="data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 256 256'><defs><linearGradient id='g' x2='0' y2='1'><stop stop-color='%237275e6'/><stop offset='1' stop-color='%234a4dc7'/></linearGradient></defs><rect x='8' y='8' width='240' height='240' rx='54' fill='url(%23g)'/><path fill='%23fff' d='M198 58L58 118l52 19z'/><path fill='%23dfe0fb' d='M198 58l-88 79 16 59z'/><path fill='%23b9bbf2' d='M110 137l16 59 12-36z'/></svg>">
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
