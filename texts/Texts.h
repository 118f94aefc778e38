#pragma once

#include "http/Messages.h"
#include "http/SizeText.h"
#include "upload/UploadMessages.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The texts the window and the terminal commands show, in one place. The window's QML reads its
// own through the singleton Texts (app/WindowTexts.h).
namespace quindle::texts {

// The receiver's status line.
inline const QString initial = QStringLiteral("开启后，用手机浏览器扫码传文件");
inline const QString noAddress = QStringLiteral("未找到局域网 IPv4，请连接 Wi-Fi 后重试");
inline const QString cannotStart = QStringLiteral("无法开启接收：");
inline const QString ready = QStringLiteral("等待手机传入 · 文件保存在下载文件夹");
inline const QString waiting = QStringLiteral("网络暂不可用：");
inline const QString failed = QStringLiteral("接收服务失败：");
inline const QString stopped = QStringLiteral("接收已关闭，原二维码已失效");
inline const QString savedPrefix = QStringLiteral("已收到：");
inline const QString textReceived = QStringLiteral("已收到文字");
// Said instead of ready when the receive folder's drive cannot take files at the start.
inline const QString driveReadOnly = QStringLiteral("接收文件夹所在的磁盘是只读的，手机传来的文件无法保存");
inline const QString driveFull = QStringLiteral("接收文件夹所在的磁盘已满，请先腾出空间再让手机传文件");

// The window and its alert.
inline const QString appName = QStringLiteral("Quindle");
inline const QString fileMenu = QStringLiteral("文件");
inline const QString addFiles = QStringLiteral("添加文件…");
inline const QString addFolder = QStringLiteral("添加文件夹…");
inline const QString tagline = QStringLiteral("文件，就在设备之间。");
inline const QString receivingBadge = QStringLiteral("局域网接收中");
inline const QString direction = QStringLiteral("传输方向");
inline const QString sendToPhone = QStringLiteral("发送到手机");
inline const QString receiveTab = QStringLiteral("接收文件 · iPhone / 安卓");
inline const QString footer = QStringLiteral("手机与电脑连同一局域网，扫码即传");
inline const QString noticeOk = QStringLiteral("知道了");

// The send panel.
inline const QString dropTitle = QStringLiteral("拖入文件，送到手机");
inline const QString dropDetail = QStringLiteral("照片、视频、文档，也可以一次选择多个文件。");
inline const QString chooseFiles = QStringLiteral("选择文件…");
inline const QString pasteText = QStringLiteral("粘贴文字");
inline const QString clearList = QStringLiteral("清空");
inline const QString sendButton = QStringLiteral("发送到手机…");
inline const QString sendHelp =
    QStringLiteral("手机打不开下载页？让手机与电脑连同一 Wi-Fi，并允许防火墙接受局域网连接。");

// The receive panel.
inline const QString nearbyTitle = QStringLiteral("用 KDE Connect 接收");
inline const QString nearbyDetail = QStringLiteral(
    "在手机的 KDE Connect 中选择这台电脑，分享文件。\n接收确认和文件保存由 KDE Connect 处理。");
inline const QString openNearby = QStringLiteral("打开 KDE Connect");
inline const QString lanTitle = QStringLiteral("手机传到电脑");
inline const QString lanDetail = QStringLiteral("连同一 Wi-Fi · 扫码 · 浏览器选择文件上传");
inline const QString stopReceiving = QStringLiteral("关闭接收");
inline const QString startReceiving = QStringLiteral("开启局域网接收");
inline const QString lanSafety =
    QStringLiteral("仅在可信局域网开启。持有二维码的人可上传；传输使用局域网 HTTP，不经云端。"
                   "网页上传的文件大小只受磁盘空间限制；curl 单次上传最多 ") +
    QString::fromUtf8(messages::largestBody.data(), messages::largestBody.size()) +
    QStringLiteral("，需去掉 Expect 请求头："
                   "curl -H 'Expect:' -T 文件 -X POST '地址upload?name=文件名'。"
                   "关闭窗口会退出并停止接收。");
inline const QString saveFolder = QStringLiteral("保存到 下载 / Quindle");
inline const QString openFolder = QStringLiteral("打开接收文件夹");
inline const QString otherAddress = QStringLiteral("换地址");
inline const QString otherAddressDescription = QStringLiteral("选择这台电脑的其他网络地址");
// The receive panel's two pages once something came: how to receive, and what was received.
inline const QString receiveWays = QStringLiteral("接收方式");
inline QString receivedTab(int count) {
    return QStringLiteral("已收到 · %1 项").arg(count);
}
// The files this run received.
inline const QString receivedFilesTitle = QStringLiteral("本次收到的文件");
inline const QString revealFile = QStringLiteral("在文件夹中显示");
inline const QString openFileHint = QStringLiteral("按回车键或双击打开");
inline const QString fileNotOpened = QStringLiteral("无法打开这个文件，它可能已被移动或删除。");
// Texts that phones sent, under the receive panel.
inline const QString receivedTexts = QStringLiteral("收到的文字");
inline const QString copyText = QStringLiteral("复制");
inline const QString openAddress = QStringLiteral("打开");
inline const QString textCopied = QStringLiteral("文字已复制。");
inline const QString addressNotOpened = QStringLiteral("无法在浏览器中打开这个网址。");

// The upload address card.
inline const QString uploadCodeDescription = QStringLiteral("用手机相机扫描此二维码打开上传页面");
inline const QString uploadScan = QStringLiteral("用手机相机扫码");
inline const QString uploadDetail =
    QStringLiteral("也可以把地址复制到手机浏览器。\niPhone、平板和电脑浏览器同样可用。");
inline const QString copyUploadAddress = QStringLiteral("复制上传地址");
inline const QString uploadAddressCopied = QStringLiteral("上传地址已复制。关闭接收后，这个地址会失效。");
inline const QString firewallIntro =
    QStringLiteral("手机打不开地址？防火墙可能拦截了这个端口，可在终端运行：");
inline const QString copyCommand = QStringLiteral("复制命令");
inline const QString commandCopied = QStringLiteral("命令已复制。Quindle 不会自行更改防火墙。");
inline const QString firewallUndoIntro = QStringLiteral("接收已关闭。若曾按提示放行端口，不再需要时可运行：");

// The share window.
inline const QString shareScan = QStringLiteral("用手机扫码下载");
inline const QString shareDetail =
    QStringLiteral("手机与这台电脑连接同一 Wi-Fi，用相机扫描二维码，在浏览器中下载文件。");
inline const QString shareCodeDescription = QStringLiteral("用手机相机扫描此二维码打开下载页面");
inline const QString copyShareAddress = QStringLiteral("复制下载地址");
inline const QString cancel = QStringLiteral("取消");
inline const QString done = QStringLiteral("完成");

// What a screen reader calls the window's lists and read-only fields, and the share window's copy.
inline const QString uploadAddressName = QStringLiteral("上传地址");
inline const QString shareAddressName = QStringLiteral("下载地址");
inline const QString firewallCommandName = QStringLiteral("防火墙命令");
inline const QString uploadRowsName = QStringLiteral("正在接收的文件");
inline const QString shareRowsName = QStringLiteral("发送的项目");
inline const QString sizeCounting = QStringLiteral("正在计算大小");
inline const QString receivePanelName = QStringLiteral("接收");
inline const QString shareAddressCopied = QStringLiteral("下载地址已复制。结束发送后，这个地址会失效。");
inline QString progressName(const QString& name) {
    return name + QStringLiteral(" 的进度");
}

// Lines with a count or a name in them.
// A size in the share's rows and the upload rows, as the download page writes it.
inline QString sizeText(std::int64_t bytes) {
    return QString::fromStdString(humanSize(bytes, messages::bytesWord));
}
// How far an upload has come and how fast, as the window and the terminal show it:
// "12.3 MB / 27.1 MB", "3.2 MB/s".
inline QString uploadAmount(std::int64_t written, std::int64_t size) {
    return sizeText(written) + QStringLiteral(" / ") + sizeText(size);
}
inline QString uploadSpeed(std::int64_t bytesPerSecond) {
    return sizeText(bytesPerSecond) + QStringLiteral("/s");
}
// Who opened a page: "已连接：" and at most three addresses, then "等 N 台" with N the whole
// count; "" for none.
inline QString connectedLine(const QStringList& addresses) {
    constexpr qsizetype shown = 3;
    if (addresses.isEmpty()) return {};
    QString line = QStringLiteral("已连接：") + addresses.mid(0, shown).join(QStringLiteral("、"));
    if (addresses.size() > shown) line += QStringLiteral(" 等 %1 台").arg(addresses.size());
    return line;
}
inline QString pendingHeader(int count) {
    return QStringLiteral("待发送 · %1 项").arg(count);
}
inline QString removeFile(const QString& name) {
    return QStringLiteral("移除 ") + name;
}
inline QString copyTextName(const QString& preview) {
    return QStringLiteral("复制文字：") + preview;
}
inline QString openAddressName(const QString& address) {
    return QStringLiteral("在浏览器中打开 ") + address;
}
inline QString uploadFrom(const QString& peer) {
    return QStringLiteral("来自 ") + peer;
}
inline QString uploadDescription(const QString& name, const QString& peer) {
    return QStringLiteral("正在接收 ") + name + QStringLiteral("，") + uploadFrom(peer);
}
// A row of the received files, as a screen reader says it.
inline QString receivedFileDescription(const QString& name, const QString& size, const QString& time,
                                       const QString& peer) {
    return QStringLiteral("%1，%2，%3 收到，").arg(name, size, time) + uploadFrom(peer);
}
inline QString revealFileName(const QString& name) {
    return revealFile + QStringLiteral(" ") + name;
}
// An upload whose phone went away part-way; it continues when the page is open again.
inline const QString paused = QStringLiteral("已暂停");
inline QString pausedDescription(const QString& name, const QString& peer) {
    return QStringLiteral("已暂停 ") + name + QStringLiteral("，") + uploadFrom(peer) +
           QStringLiteral("，手机回到页面后自动继续");
}
// An upload whose file is stored, for the few seconds its row stays: under this name, which is not
// the phone's when that one was taken.
inline const QString saved = QStringLiteral("已保存");
inline QString savedDescription(const QString& name, const QString& peer) {
    return QStringLiteral("已保存为 ") + name + QStringLiteral("，") + uploadFrom(peer);
}
// The receive command's lines for an upload that paused and that continued: name and bytes held.
inline QString uploadPausedLine(const QString& name, const QString& held) {
    return QStringLiteral("已暂停：%1（已收到 %2），手机回到页面后自动继续").arg(name, held);
}
inline QString uploadContinuedLine(const QString& name, const QString& held) {
    return QStringLiteral("继续接收：%1，从 %2 起").arg(name, held);
}
// The receive command's line for an upload in flight.
inline QString uploadLine(const QString& name, int percent, const QString& amount, const QString& speed,
                          const QString& peer) {
    return QStringLiteral("接收中：%1 · %2% · %3 · %4 · ").arg(name).arg(percent).arg(amount, speed) +
           uploadFrom(peer);
}
inline QString downloadCount(int count) {
    return QStringLiteral("已下载 %1 次").arg(count);
}

// The desktop services' notices.
inline const QString folderFailed = QStringLiteral("无法打开接收文件夹：");
inline const QString folderRefused = QStringLiteral("无法打开接收文件夹。");
inline const QString folderNoHandler = QStringLiteral("这台电脑上没有能打开文件夹的文件管理器。");
inline const QString nearbyFailed = QStringLiteral("无法打开 KDE Connect：");
inline const QString nearbyMissing = QStringLiteral("没有安装 KDE Connect，可在系统的软件中心安装");
inline const QString nearbyNotStarted = QStringLiteral("kdeconnect-app 未能启动");

// The desktop's notifications of what arrived while the window was in the background, and the
// 文件 menu's switch for them.
inline const QString notificationsSetting = QStringLiteral("收到文件或文字时通知");
inline const QString openReceived = QStringLiteral("打开");
inline const QString revealReceived = QStringLiteral("在文件夹中显示");
inline QString filesReceived(qsizetype count) {
    return QStringLiteral("已收到 %1 个文件").arg(count);
}
inline const QString pausedPrefix = QStringLiteral("已暂停：");
inline QString pausedHeld(const QString& held, const QString& size) {
    return QStringLiteral("已收到 %1 / %2，手机回到页面后自动继续").arg(held, size);
}

// What closing the window asks while something is under way.
inline const QString keepTransferring = QStringLiteral("继续传输");
inline const QString quitAnyway = QStringLiteral("退出");
inline QString closeWarning(int receiving, int paused, bool sharing) {
    QStringList parts;
    if (receiving > 0) parts.append(QStringLiteral("正在接收 %1 个文件").arg(receiving));
    if (paused > 0) parts.append(QStringLiteral("%1 个文件已暂停接收").arg(paused));
    if (sharing) parts.append(QStringLiteral("正在发送到手机"));
    return parts.join(QStringLiteral("，")) + QStringLiteral("，退出会中断传输。");
}

// The terminal commands' lines.
inline const QString unreadable = QStringLiteral("无法读取：");
inline const QString downloaded = QStringLiteral("已下载：");
inline const QString phoneConnected = QStringLiteral("手机已连接：");
inline const QString firewallOpen = QStringLiteral("防火墙可能拦截手机的连接，放行这个端口：");
inline const QString firewallUndo = QStringLiteral("不再需要时可撤销放行：");
// Under the upload address. curl asks "Expect: 100-continue" before a body over 1 MiB, which the
// receiver refuses; the empty header keeps it from asking, and -T streams the file from disk.
inline QString curlUpload(const QString& address) {
    return QStringLiteral("用 curl 上传：curl -H 'Expect:' -T FILE -X POST '%1upload?name=FILE'")
        .arg(address);
}
inline QString portInUse(quint16 port) {
    return QStringLiteral("端口 %1 已被占用：请换一个端口，或去掉 --port 由系统选择").arg(port);
}

// The send side's status line; the send command says its failures with the same words.
namespace send {

inline const QString initial = QStringLiteral("选择文件后，用手机扫码下载。");
inline const QString cleared = QStringLiteral("已清空待发送列表。");
inline const QString moved = QStringLiteral("文件已移动或无法读取，请移除后重新添加。");
inline const QString unavailable = QStringLiteral("暂时无法发送到手机。请连接 Wi-Fi，并确认文件仍可读取。");
inline const QString sharing = QStringLiteral("在发送窗口中用手机扫码下载；可随时取消。");
inline const QString shared = QStringLiteral("发送窗口已关闭，是否收到请以手机为准。");
inline const QString cancelled = QStringLiteral("已取消发送，文件仍保留在列表中。");
inline const QString failedPrefix = QStringLiteral("发送未完成：");
inline const QString addButton = QStringLiteral("添加");
inline const QString nothingPasted = QStringLiteral("剪贴板里没有文字或文件。");
inline const QString textTooLong = QStringLiteral("文字超过 64 KB，请存为文件后发送。");
// The send command's refusals of a text.
inline const QString textEmpty = QStringLiteral("文字为空，没有可发送的内容。");
inline const QString textNotUtf8 = QStringLiteral("文字不是有效的 UTF-8，无法发送。");

inline QString selected(qsizetype count) {
    return QStringLiteral("已选择 ") + QString::number(count) + QStringLiteral(" 个项目，准备发送。");
}

inline QString unreadable(int count) {
    return QStringLiteral("有 ") + QString::number(count) + QStringLiteral(" 个项目无法读取，请重新选择。");
}

} // namespace send

} // namespace quindle::texts
