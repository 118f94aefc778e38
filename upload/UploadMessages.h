#pragma once

#include "http/Messages.h"

#include <string_view>

// The texts the upload server answers with; the head texts are in http/Messages.h.
namespace quindle::messages {

inline constexpr std::string_view badLength = "缺少有效文件大小";
inline constexpr std::string_view badFileName = "文件名无效，请更名后重试";
inline constexpr std::string_view lengthMismatch = "文件长度与声明不一致";

// The most one request's body may hold (limits::maxBodySize), as the answers and the window say it.
inline constexpr std::string_view largestBody = "2 GB";
inline constexpr std::string_view tooLargeStart = "单个文件不能超过 ";
inline constexpr std::string_view tooLarge = joined<tooLargeStart, largestBody>;
inline constexpr std::string_view cannotCreate = "无法创建文件，请检查下载文件夹权限或剩余空间";
inline constexpr std::string_view writeFailed = "写入失败，请检查磁盘空间与文件夹权限";
inline constexpr std::string_view quarantineFailed = "无法设置文件来源标记，本次接收已取消";
inline constexpr std::string_view syncFailed = "磁盘同步失败，本次接收已取消";
inline constexpr std::string_view closeFailed = "关闭文件失败，本次接收已取消";
inline constexpr std::string_view linkFailed = "无法保存文件，请检查磁盘格式和文件夹权限";
inline constexpr std::string_view tooManyNames = "同名文件过多，请更名后重试";
inline constexpr std::string_view savedPrefix = "已保存：";
// A text sent from the page instead of a file.
inline constexpr std::string_view textBadLength = "缺少有效文字长度";
inline constexpr std::string_view textEmpty = "文字为空，请输入后再发送";
inline constexpr std::string_view textTooLarge = "文字不能超过 64 KB";
inline constexpr std::string_view textNotUtf8 = "文字编码无效，请使用 UTF-8";
inline constexpr std::string_view textReceived = "电脑已收到文字";
// A file that arrives over several requests.
inline constexpr std::string_view badPiece = "续传参数无效";
inline constexpr std::string_view badUploadId = "上传编号无效";
inline constexpr std::string_view unknownUpload = "电脑上没有这个上传，请从头上传";
inline constexpr std::string_view otherFile = "这个上传编号属于另一个文件";
inline constexpr std::string_view wrongOffset = "续传位置与电脑已收到的不一致";
inline constexpr std::string_view pieceHeld = "已收到这一段";
inline constexpr std::string_view uploadHeld = "电脑已收到这个文件的一部分";
inline constexpr std::string_view uploadSaving = "电脑已收到整个文件，正在保存";
inline constexpr std::string_view uploadCancelled = "已取消上传";
inline constexpr std::string_view tooManyUnfinished = "未完成的上传过多，请先等其他文件传完";
inline constexpr std::string_view unfinishedTooLarge = "未完成的上传合计不能超过 256 GB";
inline constexpr std::string_view cannotReserve = "电脑磁盘空间不足，无法为这个文件预留空间";
// Followed by the sizes: "电脑磁盘空间不足：需要 3.2 GB，剩余 1.1 GB".
inline constexpr std::string_view noSpacePrefix = "电脑磁盘空间不足：需要 ";
inline constexpr std::string_view noSpaceFree = "，剩余 ";
// "电脑磁盘存不下这么大的单个文件：文件 4.5 GB，这个磁盘最多 4.3 GB".
inline constexpr std::string_view fileTooLargePrefix = "电脑磁盘存不下这么大的单个文件：文件 ";
inline constexpr std::string_view fileTooLargeLimit = "，这个磁盘最多 ";

} // namespace quindle::messages
