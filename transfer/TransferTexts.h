#pragma once

#include <QString>

// Every text the send side shows, in one place; the terminal's send command says its failures
// with the same words.
namespace quindle::texts::send {

inline const QString initial = QStringLiteral("选择文件后，用手机扫码下载。");
inline const QString cleared = QStringLiteral("已清空待发送列表。");
inline const QString moved = QStringLiteral("文件已移动或无法读取，请移除后重新添加。");
inline const QString unavailable = QStringLiteral("暂时无法发送到手机。请连接 Wi-Fi，并确认文件仍可读取。");
inline const QString sharing = QStringLiteral("在发送窗口中用手机扫码下载；可随时取消。");
inline const QString shared = QStringLiteral("发送窗口已关闭，是否收到请以手机为准。");
inline const QString cancelled = QStringLiteral("已取消发送，文件仍保留在列表中。");
inline const QString failedPrefix = QStringLiteral("发送未完成：");
inline const QString addButton = QStringLiteral("添加");

inline QString selected(qsizetype count) {
    return QStringLiteral("已选择 ") + QString::number(count) + QStringLiteral(" 个项目，准备发送。");
}

inline QString unreadable(int count) {
    return QStringLiteral("有 ") + QString::number(count) + QStringLiteral(" 个项目无法读取，请重新选择。");
}

} // namespace quindle::texts::send
