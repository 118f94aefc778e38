#pragma once

#include "http/Translation.h"

#include <string_view>

// The texts both servers answer a malformed or unknown request with.
namespace quindle::messages {

inline constexpr std::string_view headTooLarge = QUINDLE_TEXT("messages", "请求头过大");
inline constexpr std::string_view badRequestLine = QUINDLE_TEXT("messages", "请求格式无效");
inline constexpr std::string_view badHeader = QUINDLE_TEXT("messages", "请求头无效");
inline constexpr std::string_view duplicateHeader = QUINDLE_TEXT("messages", "不支持重复请求头");
inline constexpr std::string_view unsupportedTransfer = QUINDLE_TEXT("messages", "不支持此传输方式");
inline constexpr std::string_view pageWithBody = QUINDLE_TEXT("messages", "页面请求不应包含正文");
inline constexpr std::string_view originRefused = QUINDLE_TEXT("messages", "来源未获允许");
inline constexpr std::string_view linkInvalid = QUINDLE_TEXT("messages", "接收链接无效或已失效");
inline constexpr std::string_view noSuchRoute = QUINDLE_TEXT("messages", "没有此接口");
// The word for a size below a thousand bytes, wherever one is shown: answers, pages and window.
inline constexpr std::string_view bytesWord = QUINDLE_TEXT("messages", "字节");

} // namespace quindle::messages
