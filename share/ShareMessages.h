#pragma once

#include <string_view>

// The texts the download server of a share answers with; the head texts are in http/Messages.h.
namespace quindle::messages {

inline constexpr std::string_view noSuchFile = "没有此文件";
inline constexpr std::string_view rangeNotSatisfiable = "请求的范围超出文件大小";
// If-Match or If-Unmodified-Since named the item as it no longer is: a resume must start over.
inline constexpr std::string_view itemChanged = "文件已更改，请重新下载";

} // namespace quindle::messages
