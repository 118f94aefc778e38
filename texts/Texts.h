#pragma once

#include "http/Messages.h"
#include "http/SizeText.h"
#include "upload/UploadMessages.h"

#include "texts/Text.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>

// The texts the window and the terminal commands show, in one place. The window's QML reads its
// own through the singleton Texts (app/WindowTexts.h).
namespace quindle::texts {

// The receiver's status line.
inline constexpr Text initial{QT_TRANSLATE_NOOP("Texts", "开启后，用手机浏览器扫码传文件")};
inline constexpr Text noAddress{QT_TRANSLATE_NOOP("Texts", "未找到局域网 IPv4，请连接 Wi-Fi 后重试")};
inline constexpr Text cannotStart{QT_TRANSLATE_NOOP("Texts", "无法开启接收：")};
inline constexpr Text ready{QT_TRANSLATE_NOOP("Texts", "等待手机传入 · 文件保存在下载文件夹")};
inline constexpr Text waiting{QT_TRANSLATE_NOOP("Texts", "网络暂不可用：")};
inline constexpr Text failed{QT_TRANSLATE_NOOP("Texts", "接收服务失败：")};
inline constexpr Text stopped{QT_TRANSLATE_NOOP("Texts", "接收已关闭，原二维码已失效")};
inline constexpr Text savedPrefix{QT_TRANSLATE_NOOP("Texts", "已收到：")};
inline constexpr Text textReceived{QT_TRANSLATE_NOOP("Texts", "已收到文字")};
// Said instead of ready when the receive folder's drive cannot take files at the start.
inline constexpr Text driveReadOnly{QT_TRANSLATE_NOOP("Texts", "接收文件夹所在的磁盘是只读的，手机传来的文件无法保存")};
inline constexpr Text driveFull{QT_TRANSLATE_NOOP("Texts", "接收文件夹所在的磁盘已满，请先腾出空间再让手机传文件")};
// Why the network went away: the address the receiver served on left this computer.
inline QString addressGone(const QString& address) {
    return QCoreApplication::translate("Texts", "地址 %1 已从本机移除").arg(address);
}

// The window and its alert.
inline constexpr Text appName{QT_TRANSLATE_NOOP("Texts", "Quindle")};
inline constexpr Text fileMenu{QT_TRANSLATE_NOOP("Texts", "文件")};
inline constexpr Text addFiles{QT_TRANSLATE_NOOP("Texts", "添加文件…")};
inline constexpr Text addFolder{QT_TRANSLATE_NOOP("Texts", "添加文件夹…")};
inline constexpr Text tagline{QT_TRANSLATE_NOOP("Texts", "文件，就在设备之间。")};
inline constexpr Text receivingBadge{QT_TRANSLATE_NOOP("Texts", "局域网接收中")};
inline constexpr Text direction{QT_TRANSLATE_NOOP("Texts", "传输方向")};
inline constexpr Text sendToPhone{QT_TRANSLATE_NOOP("Texts", "发送到手机")};
inline constexpr Text receiveTab{QT_TRANSLATE_NOOP("Texts", "接收文件 · iPhone / 安卓")};
inline constexpr Text footer{QT_TRANSLATE_NOOP("Texts", "手机与电脑连同一局域网，扫码即传")};
inline constexpr Text noticeOk{QT_TRANSLATE_NOOP("Texts", "知道了")};

// The send panel.
inline constexpr Text dropTitle{QT_TRANSLATE_NOOP("Texts", "拖入文件，送到手机")};
inline constexpr Text dropDetail{QT_TRANSLATE_NOOP("Texts", "照片、视频、文档，也可以一次选择多个文件。")};
inline constexpr Text chooseFiles{QT_TRANSLATE_NOOP("Texts", "选择文件…")};
inline constexpr Text pasteText{QT_TRANSLATE_NOOP("Texts", "粘贴文字")};
inline constexpr Text clearList{QT_TRANSLATE_NOOP("Texts", "清空")};
inline constexpr Text sendButton{QT_TRANSLATE_NOOP("Texts", "发送到手机…")};
inline constexpr Text sendHelp{
    QT_TRANSLATE_NOOP("Texts", "手机打不开下载页？让手机与电脑连同一 Wi-Fi，并允许防火墙接受局域网连接。")};

// The receive panel.
inline constexpr Text nearbyTitle{QT_TRANSLATE_NOOP("Texts", "用 KDE Connect 接收")};
inline constexpr Text nearbyDetail{QT_TRANSLATE_NOOP(
    "Texts", "在手机的 KDE Connect 中选择这台电脑，分享文件。\n接收确认和文件保存由 KDE Connect 处理。")};
inline constexpr Text openNearby{QT_TRANSLATE_NOOP("Texts", "打开 KDE Connect")};
inline constexpr Text lanTitle{QT_TRANSLATE_NOOP("Texts", "手机传到电脑")};
inline constexpr Text lanDetail{QT_TRANSLATE_NOOP("Texts", "连同一 Wi-Fi · 扫码 · 浏览器选择文件上传")};
inline constexpr Text stopReceiving{QT_TRANSLATE_NOOP("Texts", "关闭接收")};
inline constexpr Text startReceiving{QT_TRANSLATE_NOOP("Texts", "开启局域网接收")};
// %1: the most one curl request may carry.
inline QString lanSafety() {
    return QCoreApplication::translate("Texts", "仅在可信局域网开启。持有二维码的人可上传；传输使用局域网 HTTP，不经云端。"
                                                "网页上传的文件大小只受磁盘空间限制；curl 单次上传最多 %1"
                                                "，需去掉 Expect 请求头："
                                                "curl -H 'Expect:' -T 文件 -X POST '地址upload?name=文件名'。"
                                                "关闭窗口会退出并停止接收。")
        .arg(QString::fromUtf8(messages::largestBody.data(), messages::largestBody.size()));
}
inline constexpr Text saveFolder{QT_TRANSLATE_NOOP("Texts", "保存到 下载 / Quindle")};
inline constexpr Text openFolder{QT_TRANSLATE_NOOP("Texts", "打开接收文件夹")};
inline constexpr Text otherAddress{QT_TRANSLATE_NOOP("Texts", "换地址")};
inline constexpr Text otherAddressDescription{QT_TRANSLATE_NOOP("Texts", "选择这台电脑的其他网络地址")};
// The receive panel's two pages once something came: how to receive, and what was received.
inline constexpr Text receiveWays{QT_TRANSLATE_NOOP("Texts", "接收方式")};
inline QString receivedTab(int count) {
    return QCoreApplication::translate("Texts", "已收到 · %n 项", nullptr, count);
}
// The files this run received.
inline constexpr Text receivedFilesTitle{QT_TRANSLATE_NOOP("Texts", "本次收到的文件")};
inline constexpr Text revealFile{QT_TRANSLATE_NOOP("Texts", "在文件夹中显示")};
inline constexpr Text openFileHint{QT_TRANSLATE_NOOP("Texts", "按回车键或双击打开")};
inline constexpr Text fileNotOpened{QT_TRANSLATE_NOOP("Texts", "无法打开这个文件，它可能已被移动或删除。")};
// Texts that phones sent, under the receive panel.
inline constexpr Text receivedTexts{QT_TRANSLATE_NOOP("Texts", "收到的文字")};
inline constexpr Text copyText{QT_TRANSLATE_NOOP("Texts", "复制")};
inline constexpr Text openAddress{QT_TRANSLATE_NOOP("Texts", "打开")};
inline constexpr Text textCopied{QT_TRANSLATE_NOOP("Texts", "文字已复制。")};
inline constexpr Text addressNotOpened{QT_TRANSLATE_NOOP("Texts", "无法在浏览器中打开这个网址。")};

// The upload address card.
inline constexpr Text uploadCodeDescription{QT_TRANSLATE_NOOP("Texts", "用手机相机扫描此二维码打开上传页面")};
inline constexpr Text uploadScan{QT_TRANSLATE_NOOP("Texts", "用手机相机扫码")};
inline constexpr Text uploadDetail{
    QT_TRANSLATE_NOOP("Texts", "也可以把地址复制到手机浏览器。\niPhone、平板和电脑浏览器同样可用。")};
inline constexpr Text copyUploadAddress{QT_TRANSLATE_NOOP("Texts", "复制上传地址")};
inline constexpr Text uploadAddressCopied{QT_TRANSLATE_NOOP("Texts", "上传地址已复制。关闭接收后，这个地址会失效。")};
inline constexpr Text firewallIntro{
    QT_TRANSLATE_NOOP("Texts", "手机打不开地址？防火墙可能拦截了这个端口，可在终端运行：")};
inline constexpr Text copyCommand{QT_TRANSLATE_NOOP("Texts", "复制命令")};
inline constexpr Text commandCopied{QT_TRANSLATE_NOOP("Texts", "命令已复制。Quindle 不会自行更改防火墙。")};
inline constexpr Text firewallUndoIntro{QT_TRANSLATE_NOOP("Texts", "接收已关闭。若曾按提示放行端口，不再需要时可运行：")};

// The share window.
inline constexpr Text shareScan{QT_TRANSLATE_NOOP("Texts", "用手机扫码下载")};
inline constexpr Text shareDetail{
    QT_TRANSLATE_NOOP("Texts", "手机与这台电脑连接同一 Wi-Fi，用相机扫描二维码，在浏览器中下载文件。")};
inline constexpr Text shareCodeDescription{QT_TRANSLATE_NOOP("Texts", "用手机相机扫描此二维码打开下载页面")};
inline constexpr Text copyShareAddress{QT_TRANSLATE_NOOP("Texts", "复制下载地址")};
inline constexpr Text cancel{QT_TRANSLATE_NOOP("Texts", "取消")};
inline constexpr Text done{QT_TRANSLATE_NOOP("Texts", "完成")};

// What a screen reader calls the window's lists and read-only fields, and the share window's copy.
inline constexpr Text uploadAddressName{QT_TRANSLATE_NOOP("Texts", "上传地址")};
inline constexpr Text shareAddressName{QT_TRANSLATE_NOOP("Texts", "下载地址")};
inline constexpr Text firewallCommandName{QT_TRANSLATE_NOOP("Texts", "防火墙命令")};
inline constexpr Text uploadRowsName{QT_TRANSLATE_NOOP("Texts", "正在接收的文件")};
inline constexpr Text shareRowsName{QT_TRANSLATE_NOOP("Texts", "发送的项目")};
inline constexpr Text sizeCounting{QT_TRANSLATE_NOOP("Texts", "正在计算大小")};
inline constexpr Text receivePanelName{QT_TRANSLATE_NOOP("Texts", "接收")};
inline constexpr Text shareAddressCopied{QT_TRANSLATE_NOOP("Texts", "下载地址已复制。结束发送后，这个地址会失效。")};
inline QString progressName(const QString& name) {
    return QCoreApplication::translate("Texts", "%1 的进度").arg(name);
}

// Lines with a count or a name in them.
// A size in the share's rows and the upload rows, as the download page writes it.
inline QString sizeText(std::int64_t bytes) {
    return QString::fromStdString(
        humanSize(bytes, QCoreApplication::translate("messages", messages::bytesWord.data()).toStdString()));
}
// How far an upload has come and how fast, as the window and the terminal show it:
// "12.3 MB / 27.1 MB", "3.2 MB/s".
inline QString uploadAmount(std::int64_t written, std::int64_t size) {
    return sizeText(written) + QStringLiteral(" / ") + sizeText(size);
}
inline QString uploadSpeed(std::int64_t bytesPerSecond) {
    return sizeText(bytesPerSecond) + QStringLiteral("/s");
}
// A list in a line, as the language writes one: "a、b、c".
inline QString listed(const QStringList& parts) {
    return parts.join(QCoreApplication::translate("Texts", "、"));
}
// Who opened a page: "已连接：" and at most three addresses, then "等 N 台" with N the whole
// count; "" for none.
inline QString connectedLine(const QStringList& addresses) {
    constexpr qsizetype shown = 3;
    if (addresses.isEmpty()) return {};
    const QString shownAddresses = listed(addresses.mid(0, shown));
    if (addresses.size() > shown)
        return QCoreApplication::translate("Texts", "已连接：%1 等 %n 台", nullptr, int(addresses.size()))
            .arg(shownAddresses);
    return QCoreApplication::translate("Texts", "已连接：%1").arg(shownAddresses);
}
inline QString pendingHeader(int count) {
    return QCoreApplication::translate("Texts", "待发送 · %n 项", nullptr, count);
}
inline QString removeFile(const QString& name) {
    return QCoreApplication::translate("Texts", "移除 %1").arg(name);
}
inline QString copyTextName(const QString& preview) {
    return QCoreApplication::translate("Texts", "复制文字：%1").arg(preview);
}
inline QString openAddressName(const QString& address) {
    return QCoreApplication::translate("Texts", "在浏览器中打开 %1").arg(address);
}
inline QString uploadFrom(const QString& peer) {
    return QCoreApplication::translate("Texts", "来自 %1").arg(peer);
}
inline QString uploadDescription(const QString& name, const QString& peer) {
    return QCoreApplication::translate("Texts", "正在接收 %1，来自 %2").arg(name, peer);
}
// A row of the received files, as a screen reader says it.
inline QString receivedFileDescription(const QString& name, const QString& size, const QString& time,
                                       const QString& peer) {
    return QCoreApplication::translate("Texts", "%1，%2，%3 收到，来自 %4").arg(name, size, time, peer);
}
inline QString revealFileName(const QString& name) {
    return QCoreApplication::translate("Texts", "在文件夹中显示 %1").arg(name);
}
// An upload whose phone went away part-way; it continues when the page is open again.
inline constexpr Text paused{QT_TRANSLATE_NOOP("Texts", "已暂停")};
inline QString pausedDescription(const QString& name, const QString& peer) {
    return QCoreApplication::translate("Texts", "已暂停 %1，来自 %2，手机回到页面后自动继续").arg(name, peer);
}
// The receive command's lines for an upload that paused and that continued: name and bytes held.
inline QString uploadPausedLine(const QString& name, const QString& held) {
    return QCoreApplication::translate("Texts", "已暂停：%1（已收到 %2），手机回到页面后自动继续").arg(name, held);
}
inline QString uploadContinuedLine(const QString& name, const QString& held) {
    return QCoreApplication::translate("Texts", "继续接收：%1，从 %2 起").arg(name, held);
}
// The receive command's line for an upload in flight.
inline QString uploadLine(const QString& name, int percent, const QString& amount, const QString& speed,
                          const QString& peer) {
    return QCoreApplication::translate("Texts", "接收中：%1 · %2% · %3 · %4 · 来自 %5")
        .arg(name)
        .arg(percent)
        .arg(amount, speed, peer);
}
inline QString downloadCount(int count) {
    return QCoreApplication::translate("Texts", "已下载 %n 次", nullptr, count);
}

// The desktop services' notices.
inline constexpr Text folderFailed{QT_TRANSLATE_NOOP("Texts", "无法打开接收文件夹：")};
inline constexpr Text folderRefused{QT_TRANSLATE_NOOP("Texts", "无法打开接收文件夹。")};
inline constexpr Text folderNoHandler{QT_TRANSLATE_NOOP("Texts", "这台电脑上没有能打开文件夹的文件管理器。")};
inline constexpr Text nearbyFailed{QT_TRANSLATE_NOOP("Texts", "无法打开 KDE Connect：")};
inline constexpr Text nearbyMissing{QT_TRANSLATE_NOOP("Texts", "没有安装 KDE Connect，可在系统的软件中心安装")};
inline constexpr Text nearbyNotStarted{QT_TRANSLATE_NOOP("Texts", "kdeconnect-app 未能启动")};

// The desktop's notifications of what arrived while the window was in the background, and the
// 文件 menu's switch for them.
inline constexpr Text notificationsSetting{QT_TRANSLATE_NOOP("Texts", "收到文件或文字时通知")};
inline constexpr Text openReceived{QT_TRANSLATE_NOOP("Texts", "打开")};
inline constexpr Text revealReceived{QT_TRANSLATE_NOOP("Texts", "在文件夹中显示")};
inline QString filesReceived(qsizetype count) {
    return QCoreApplication::translate("Texts", "已收到 %n 个文件", nullptr, int(count));
}
inline constexpr Text pausedPrefix{QT_TRANSLATE_NOOP("Texts", "已暂停：")};
inline QString pausedHeld(const QString& held, const QString& size) {
    return QCoreApplication::translate("Texts", "已收到 %1 / %2，手机回到页面后自动继续").arg(held, size);
}

// What closing the window asks while something is under way.
inline constexpr Text keepTransferring{QT_TRANSLATE_NOOP("Texts", "继续传输")};
inline constexpr Text quitAnyway{QT_TRANSLATE_NOOP("Texts", "退出")};
inline QString closeWarning(int receiving, int paused, bool sharing) {
    QStringList parts;
    if (receiving > 0) parts.append(QCoreApplication::translate("Texts", "正在接收 %n 个文件", nullptr, receiving));
    if (paused > 0) parts.append(QCoreApplication::translate("Texts", "%n 个文件已暂停接收", nullptr, paused));
    if (sharing) parts.append(QCoreApplication::translate("Texts", "正在发送到手机"));
    return QCoreApplication::translate("Texts", "%1，退出会中断传输。")
        .arg(parts.join(QCoreApplication::translate("Texts", "，")));
}

// The terminal commands' lines.
inline constexpr Text unreadable{QT_TRANSLATE_NOOP("Texts", "无法读取：")};
inline constexpr Text downloaded{QT_TRANSLATE_NOOP("Texts", "已下载：")};
inline constexpr Text phoneConnected{QT_TRANSLATE_NOOP("Texts", "手机已连接：")};
inline constexpr Text firewallOpen{QT_TRANSLATE_NOOP("Texts", "防火墙可能拦截手机的连接，放行这个端口：")};
inline constexpr Text firewallUndo{QT_TRANSLATE_NOOP("Texts", "不再需要时可撤销放行：")};
// Under the upload address. curl asks "Expect: 100-continue" before a body over 1 MiB, which the
// receiver refuses; the empty header keeps it from asking, and -T streams the file from disk.
inline QString curlUpload(const QString& address) {
    return QCoreApplication::translate("Texts", "用 curl 上传：curl -H 'Expect:' -T FILE -X POST '%1upload?name=FILE'")
        .arg(address);
}
inline QString portInUse(quint16 port) {
    return QCoreApplication::translate("Texts", "端口 %1 已被占用：请换一个端口，或去掉 --port 由系统选择").arg(port);
}

// The send side's status line; the send command says its failures with the same words.
namespace send {

inline constexpr Text initial{QT_TRANSLATE_NOOP("SendTexts", "选择文件后，用手机扫码下载。"), "SendTexts"};
inline constexpr Text cleared{QT_TRANSLATE_NOOP("SendTexts", "已清空待发送列表。"), "SendTexts"};
inline constexpr Text moved{QT_TRANSLATE_NOOP("SendTexts", "文件已移动或无法读取，请移除后重新添加。"), "SendTexts"};
inline constexpr Text unavailable{QT_TRANSLATE_NOOP("SendTexts", "暂时无法发送到手机。请连接 Wi-Fi，并确认文件仍可读取。"), "SendTexts"};
inline constexpr Text sharing{QT_TRANSLATE_NOOP("SendTexts", "在发送窗口中用手机扫码下载；可随时取消。"), "SendTexts"};
inline constexpr Text shared{QT_TRANSLATE_NOOP("SendTexts", "发送窗口已关闭，是否收到请以手机为准。"), "SendTexts"};
inline constexpr Text cancelled{QT_TRANSLATE_NOOP("SendTexts", "已取消发送，文件仍保留在列表中。"), "SendTexts"};
inline constexpr Text failedPrefix{QT_TRANSLATE_NOOP("SendTexts", "发送未完成："), "SendTexts"};
inline constexpr Text addButton{QT_TRANSLATE_NOOP("SendTexts", "添加"), "SendTexts"};
inline constexpr Text nothingPasted{QT_TRANSLATE_NOOP("SendTexts", "剪贴板里没有文字或文件。"), "SendTexts"};
inline constexpr Text textTooLong{QT_TRANSLATE_NOOP("SendTexts", "文字超过 64 KB，请存为文件后发送。"), "SendTexts"};
// The send command's refusals of a text.
inline constexpr Text textEmpty{QT_TRANSLATE_NOOP("SendTexts", "文字为空，没有可发送的内容。"), "SendTexts"};
inline constexpr Text textNotUtf8{QT_TRANSLATE_NOOP("SendTexts", "文字不是有效的 UTF-8，无法发送。"), "SendTexts"};

// An item gone from its place between choosing and sending: the system's reason, then its path.
inline QString itemGone(const QString& reason, const QString& path) {
    return QCoreApplication::translate("SendTexts", "%1：%2").arg(reason, path);
}

inline QString selected(qsizetype count) {
    return QCoreApplication::translate("SendTexts", "已选择 %n 个项目，准备发送。", nullptr, int(count));
}

inline QString unreadable(int count) {
    return QCoreApplication::translate("SendTexts", "有 %n 个项目无法读取，请重新选择。", nullptr, count);
}

} // namespace send

} // namespace quindle::texts
