#pragma once

#include "texts/Text.h"

#include <QCoreApplication>
#include <QString>

// What `quindle --help` and the two terminal commands say about themselves. Qt writes the frame
// around them (用法、选项、参数 and its own options) from its own catalogue.
namespace quindle::texts::terminal {

inline constexpr Text description{QT_TRANSLATE_NOOP("Terminal", "在这台电脑与附近的手机之间传文件。"),
                                  "Terminal"};
inline constexpr Text commands{QT_TRANSLATE_NOOP("Terminal", "命令（各自用 --help 列出选项）："), "Terminal"};
inline constexpr Text receiveCommand{QT_TRANSLATE_NOOP("Terminal", "不开窗口，接收手机浏览器传来的文件。"),
                                     "Terminal"};
inline constexpr Text sendCommand{QT_TRANSLATE_NOOP("Terminal", "不开窗口，把文件发送到手机浏览器。"),
                                  "Terminal"};
inline constexpr Text windowFiles{QT_TRANSLATE_NOOP("Terminal", "打开窗口，给出的文件加入待发送列表。"),
                                  "Terminal"};

// The options and arguments; DIR, ADDRESS, PORT, TEXT and FILE are the values' names in the help.
inline constexpr Text dirOption{
    QT_TRANSLATE_NOOP("Terminal", "收到的文件保存到 DIR，而不是下载文件夹中的 Quindle 文件夹。"), "Terminal"};
inline constexpr Text bindOption{
    QT_TRANSLATE_NOOP("Terminal", "使用这台电脑的这个地址，而不是自动找到的第一个。"), "Terminal"};
inline constexpr Text portOption{QT_TRANSLATE_NOOP("Terminal", "使用这个端口（默认为 0，由系统选择）。"),
                                 "Terminal"};
inline constexpr Text textOption{QT_TRANSLATE_NOOP("Terminal", "同时发送这段文字（- 表示从标准输入读取）。"),
                                 "Terminal"};
inline constexpr Text sendFiles{QT_TRANSLATE_NOOP("Terminal", "要发送的文件；文件夹以 zip 压缩包发送。"),
                                "Terminal"};

// The line for arguments a command does not understand; the synopsis keeps the options' names.
inline QString usage(const QString& synopsis) {
    return QCoreApplication::translate("Terminal", "用法：%1").arg(synopsis);
}

} // namespace quindle::texts::terminal
