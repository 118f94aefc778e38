#pragma once

#include "http/Translation.h"

#include "http/Messages.h"

#include <string_view>

// The texts the upload server answers with; the head texts are in http/Messages.h.
namespace quindle::messages {

inline constexpr std::string_view badLength = QUINDLE_TEXT("messages", "缺少有效文件大小");
inline constexpr std::string_view badFileName = QUINDLE_TEXT("messages", "文件名无效，请更名后重试");
inline constexpr std::string_view lengthMismatch = QUINDLE_TEXT("messages", "文件长度与声明不一致");

// The most one request's body may hold (limits::maxBodySize), as the answers and the window say it.
inline constexpr std::string_view largestBody = "2 GB";
// %1: largestBody.
inline constexpr std::string_view tooLarge = QUINDLE_TEXT("messages", "单个文件不能超过 %1");
inline constexpr std::string_view cannotCreate =
    QUINDLE_TEXT("messages", "无法创建文件，请检查下载文件夹权限或剩余空间");
inline constexpr std::string_view writeFailed =
    QUINDLE_TEXT("messages", "写入失败，请检查磁盘空间与文件夹权限");
inline constexpr std::string_view quarantineFailed =
    QUINDLE_TEXT("messages", "无法设置文件来源标记，本次接收已取消");
inline constexpr std::string_view syncFailed = QUINDLE_TEXT("messages", "磁盘同步失败，本次接收已取消");
inline constexpr std::string_view closeFailed = QUINDLE_TEXT("messages", "关闭文件失败，本次接收已取消");
inline constexpr std::string_view linkFailed =
    QUINDLE_TEXT("messages", "无法保存文件，请检查磁盘格式和文件夹权限");
inline constexpr std::string_view tooManyNames = QUINDLE_TEXT("messages", "同名文件过多，请更名后重试");
// %1: the name the file was saved under. The page tells a saved file by what comes before it.
inline constexpr std::string_view saved = QUINDLE_TEXT("messages", "已保存：%1");
// A text sent from the page instead of a file.
inline constexpr std::string_view textBadLength = QUINDLE_TEXT("messages", "缺少有效文字长度");
inline constexpr std::string_view textEmpty = QUINDLE_TEXT("messages", "文字为空，请输入后再发送");
inline constexpr std::string_view textTooLarge = QUINDLE_TEXT("messages", "文字不能超过 64 KB");
inline constexpr std::string_view textNotUtf8 = QUINDLE_TEXT("messages", "文字编码无效，请使用 UTF-8");
inline constexpr std::string_view textReceived = QUINDLE_TEXT("messages", "电脑已收到文字");
// A file that arrives over several requests.
inline constexpr std::string_view badPiece = QUINDLE_TEXT("messages", "续传参数无效");
inline constexpr std::string_view badUploadId = QUINDLE_TEXT("messages", "上传编号无效");
inline constexpr std::string_view unknownUpload = QUINDLE_TEXT("messages", "电脑上没有这个上传，请从头上传");
inline constexpr std::string_view otherFile = QUINDLE_TEXT("messages", "这个上传编号属于另一个文件");
inline constexpr std::string_view wrongOffset = QUINDLE_TEXT("messages", "续传位置与电脑已收到的不一致");
inline constexpr std::string_view pieceHeld = QUINDLE_TEXT("messages", "已收到这一段");
inline constexpr std::string_view uploadHeld = QUINDLE_TEXT("messages", "电脑已收到这个文件的一部分");
inline constexpr std::string_view uploadSaving = QUINDLE_TEXT("messages", "电脑已收到整个文件，正在保存");
inline constexpr std::string_view uploadCancelled = QUINDLE_TEXT("messages", "已取消上传");
inline constexpr std::string_view tooManyUnfinished =
    QUINDLE_TEXT("messages", "未完成的上传过多，请先等其他文件传完");
inline constexpr std::string_view unfinishedTooLarge =
    QUINDLE_TEXT("messages", "未完成的上传合计不能超过 256 GB");
inline constexpr std::string_view cannotReserve =
    QUINDLE_TEXT("messages", "电脑磁盘空间不足，无法为这个文件预留空间");
// %1 needed, %2 free: "电脑磁盘空间不足：需要 3.2 GB，剩余 1.1 GB".
inline constexpr std::string_view noSpace = QUINDLE_TEXT("messages", "电脑磁盘空间不足：需要 %1，剩余 %2");
// %1 the file, %2 the largest the drive holds: "电脑磁盘存不下这么大的单个文件：文件 4.5 GB，这个磁盘最多 4.3
// GB".
inline constexpr std::string_view fileTooLarge =
    QUINDLE_TEXT("messages", "电脑磁盘存不下这么大的单个文件：文件 %1，这个磁盘最多 %2");

} // namespace quindle::messages
