#pragma once

#include "http/Page.h"
#include "http/Translation.h"

#include <string_view>

// The upload page's texts (upload/page/): the markup's, by the slot each fills, and the script's,
// by the name it says them by; each {field} of a script's text is filled in by the script.
namespace quindle::uploadPageTexts {

inline constexpr std::string_view title = QUINDLE_TEXT("UploadPage", "Quindle · 发到电脑");

inline constexpr PageText markup[] = {
    {"heading", QUINDLE_TEXT("UploadPage", "把照片，传到电脑。")},
    {"intro", QUINDLE_TEXT("UploadPage", "从相册选好图片，点一下上传。")},
    {"introMore", QUINDLE_TEXT("UploadPage", "也能发送视频和文档，不用安装 App。")},
    {"pickPhotos", QUINDLE_TEXT("UploadPage", "选择图片")},
    {"pickPhotosDetail", QUINDLE_TEXT("UploadPage", "相册图片 · 支持多选")},
    {"pickFiles", QUINDLE_TEXT("UploadPage", "选择文件")},
    {"pickFilesDetail", QUINDLE_TEXT("UploadPage", "视频、文档等")},
    {"start", QUINDLE_TEXT("UploadPage", "开始上传")},
    {"progress", QUINDLE_TEXT("UploadPage", "上传进度")},
    {"status", QUINDLE_TEXT("UploadPage",
                            "先选择图片或文件，大小只受电脑磁盘空间限制；锁屏或断网后回到此页会自动继续。")},
    {"textLabel", QUINDLE_TEXT("UploadPage", "要发送的文字")},
    {"textPlaceholder", QUINDLE_TEXT("UploadPage", "输入或粘贴文字、链接")},
    {"sendText", QUINDLE_TEXT("UploadPage", "发送文字")},
    {"textStatus", QUINDLE_TEXT("UploadPage", "文字直接显示在电脑上，最多 64 KB。")},
    {"footerSaved", QUINDLE_TEXT("UploadPage", "保持页面开启，文件保存到电脑的「下载 / Quindle」。")},
    {"footerNetwork", QUINDLE_TEXT("UploadPage", "手机与电脑需连接同一 Wi-Fi。链接仅本次接收有效。")},
    {"footerPlain", QUINDLE_TEXT("UploadPage", "局域网 HTTP 传输不加密，请在可信网络中使用。")},
};

inline constexpr PageText script[] = {
    {"start", QUINDLE_TEXT("UploadPage", "开始上传")},
    {"again", QUINDLE_TEXT("UploadPage", "再次上传所选文件")},
    {"chosen", QUINDLE_TEXT("UploadPage", "已选 {count} 项，点击开始上传")},
    {"sending", QUINDLE_TEXT("UploadPage", "正在上传 {number} / {count}：{name}")},
    {"paused", QUINDLE_TEXT("UploadPage", "已暂停：{name}（{held} / {size}）")},
    {"pausedHidden", QUINDLE_TEXT("UploadPage", "已暂停，回到此页后自动继续")},
    {"pausedUnanswered", QUINDLE_TEXT("UploadPage", "电脑没有响应，恢复后自动继续")},
    {"finished", QUINDLE_TEXT("UploadPage", "完成：{successes} 个成功")},
    {"finishedFailures", QUINDLE_TEXT("UploadPage", "，{failures} 个失败")},
    {"fileSaved", QUINDLE_TEXT("UploadPage", "✓ {text}")},
    {"fileFailed", QUINDLE_TEXT("UploadPage", "✕ {name}：{text}")},
    {"serverStatus", QUINDLE_TEXT("UploadPage", "服务器返回 {status}")},
    {"textSending", QUINDLE_TEXT("UploadPage", "正在发送文字…")},
    {"textSent", QUINDLE_TEXT("UploadPage", "✓ {text}")},
    {"textFailed", QUINDLE_TEXT("UploadPage", "✕ {text}")},
    {"textCut", QUINDLE_TEXT("UploadPage", "✕ 网络中断，请检查电脑接收是否仍开启；重试前查看电脑是否已收到")},
    {"textTimedOut", QUINDLE_TEXT("UploadPage", "✕ 发送超时；重试前查看电脑是否已收到")},
};

} // namespace quindle::uploadPageTexts
