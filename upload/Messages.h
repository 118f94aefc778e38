/*
 * Fixed answer texts as compile-time views of string literals, valid for the whole run, so
 * diskFailureMessage() can return one without copying it.
 */
#pragma once

#include <string_view>

// Every text the upload and download servers answer with, in one place.
namespace quindle::messages {

inline constexpr std::string_view headTooLarge = "请求头过大";
inline constexpr std::string_view badRequestLine = "请求格式无效";
inline constexpr std::string_view badHeader = "请求头无效";
inline constexpr std::string_view duplicateHeader = "不支持重复请求头";
inline constexpr std::string_view unsupportedTransfer = "不支持此传输方式";
inline constexpr std::string_view pageWithBody = "页面请求不应包含正文";
inline constexpr std::string_view badLength = "缺少有效文件大小";
inline constexpr std::string_view badFileName = "文件名无效，请更名后重试";
inline constexpr std::string_view lengthMismatch = "文件长度与声明不一致";
inline constexpr std::string_view originRefused = "来源未获允许";
inline constexpr std::string_view linkInvalid = "接收链接无效或已失效";
inline constexpr std::string_view noSuchRoute = "没有此接口";
// The figure is typed in, not computed: 2 * 1024^3 = 2147483648 bytes, as in limits::maxBodySize,
// so the two must change together.
inline constexpr std::string_view tooLarge = "单个文件不能超过 2 GB";

inline constexpr std::string_view cannotCreate = "无法创建文件，请检查下载文件夹权限或剩余空间";
inline constexpr std::string_view writeFailed = "写入失败，请检查磁盘空间与文件夹权限";
// Not used for a drive without user attributes; commitFile() stores the file there unmarked.
inline constexpr std::string_view quarantineFailed = "无法设置文件来源标记，本次接收已取消";
// Covers the file's own fsync and the folder's; after the latter fails, commitFile() unlinks the
// final name too.
inline constexpr std::string_view syncFailed = "磁盘同步失败，本次接收已取消";
inline constexpr std::string_view closeFailed = "关闭文件失败，本次接收已取消";
inline constexpr std::string_view linkFailed = "无法保存文件，请检查磁盘格式和文件夹权限";
// Reached once limits::maxNameCandidates names, 10000, were all taken.
inline constexpr std::string_view tooManyNames = "同名文件过多，请更名后重试";
inline constexpr std::string_view savedPrefix = "已保存：";

// The download server of a share.
inline constexpr std::string_view noSuchFile = "没有此文件";
inline constexpr std::string_view rangeNotSatisfiable = "请求的范围超出文件大小";

} // namespace quindle::messages
