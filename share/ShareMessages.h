#pragma once

#include "http/Translation.h"

#include <string_view>

// The texts the download server of a share answers with; the head texts are in http/Messages.h.
namespace quindle::messages {

inline constexpr std::string_view noSuchFile = QUINDLE_TEXT("messages", "没有此文件");
inline constexpr std::string_view rangeNotSatisfiable = QUINDLE_TEXT("messages", "请求的范围超出文件大小");
// If-Match or If-Unmodified-Since named the item as it no longer is: a resume must start over.
inline constexpr std::string_view itemChanged = QUINDLE_TEXT("messages", "文件已更改，请重新下载");

} // namespace quindle::messages
