#pragma once

#include <QString>

// The texts the window and the terminal commands show, in one place.
namespace quindle::texts {

inline const QString initial = QStringLiteral("开启后，用手机浏览器扫码传文件");
inline const QString noAddress = QStringLiteral("未找到局域网 IPv4，请连接 Wi-Fi 后重试");
inline const QString cannotStart = QStringLiteral("无法开启接收：");
inline const QString ready = QStringLiteral("等待手机传入 · 文件保存在下载文件夹");
inline const QString waiting = QStringLiteral("网络暂不可用：");
inline const QString failed = QStringLiteral("接收服务失败：");
inline const QString stopped = QStringLiteral("接收已关闭，原二维码已失效");
inline const QString savedPrefix = QStringLiteral("已收到：");

} // namespace quindle::texts
