#pragma once

#include "http/Page.h"
#include "http/Translation.h"

#include <string_view>

// The download page's texts (share/page/): the markup's by the slot each fills, each item's, and
// the script's by the name it says them by.
namespace quindle::downloadPageTexts {

inline constexpr std::string_view title = QUINDLE_TEXT("DownloadPage", "Quindle · 发到手机");

inline constexpr PageText markup[] = {
    {"heading", QUINDLE_TEXT("DownloadPage", "把文件，存到手机。")},
    {"intro",
     QUINDLE_TEXT("DownloadPage", "点文件名即可下载。iPhone 下载的文件在「文件」App 的「下载」中。")},
    {"footer",
     QUINDLE_TEXT("DownloadPage", "链接仅本次发送有效。局域网 HTTP 传输不加密，请在可信网络中使用。")},
};

// A text's button, and its link to the file: %1 is the file's name.
inline constexpr std::string_view copy = QUINDLE_TEXT("DownloadPage", "复制");
inline constexpr std::string_view saveAs = QUINDLE_TEXT("DownloadPage", "存为 %1");
// The sign on a file's row that its link downloads it.
inline constexpr std::string_view download = QUINDLE_TEXT("DownloadPage", "下载");

inline constexpr PageText script[] = {
    {"copied", QUINDLE_TEXT("DownloadPage", "已复制")},
    {"notCopied", QUINDLE_TEXT("DownloadPage", "无法自动复制：请长按上面的文字，全选后拷贝")},
};

} // namespace quindle::downloadPageTexts
