/*
 * Holds the user-visible Chinese wording as data, with no state that changes after construction.
 * QML reads the per-object const strings through properties that name them with MEMBER, and calls
 * the invokable functions for lines that carry a count or a name. C++ code can use the static
 * strings and functions without creating an object. Some strings are whole sentences, while others
 * end in a colon and are prefixes to which the caller adds a path, name, command or reason.
 */
#pragma once

#include <QObject>
#include <QString>

namespace quindle {

// The texts the application shows, in one place: the window's QML reads them as the singleton
// Texts, the desktop services and the terminal commands as the static members below. The
// models' own status lines stay with the models (receiver/ReceiverTexts.h, transfer/TransferTexts.h).
class Texts : public QObject {
    Q_OBJECT
    // The window and its alert.
    Q_PROPERTY(QString appName MEMBER appName CONSTANT)
    Q_PROPERTY(QString fileMenu MEMBER fileMenu CONSTANT)
    Q_PROPERTY(QString addFiles MEMBER addFiles CONSTANT)
    Q_PROPERTY(QString tagline MEMBER tagline CONSTANT)
    Q_PROPERTY(QString receivingBadge MEMBER receivingBadge CONSTANT)
    Q_PROPERTY(QString direction MEMBER direction CONSTANT)
    Q_PROPERTY(QString sendToPhone MEMBER sendToPhone CONSTANT)
    Q_PROPERTY(QString receiveTab MEMBER receiveTab CONSTANT)
    Q_PROPERTY(QString footer MEMBER footer CONSTANT)
    Q_PROPERTY(QString noticeOk MEMBER noticeOk CONSTANT)
    // The send panel.
    Q_PROPERTY(QString dropTitle MEMBER dropTitle CONSTANT)
    Q_PROPERTY(QString dropDetail MEMBER dropDetail CONSTANT)
    Q_PROPERTY(QString chooseFiles MEMBER chooseFiles CONSTANT)
    Q_PROPERTY(QString clearList MEMBER clearList CONSTANT)
    Q_PROPERTY(QString sendButton MEMBER sendButton CONSTANT)
    Q_PROPERTY(QString sendHelp MEMBER sendHelp CONSTANT)
    // The receive panel.
    Q_PROPERTY(QString nearbyTitle MEMBER nearbyTitle CONSTANT)
    Q_PROPERTY(QString nearbyDetail MEMBER nearbyDetail CONSTANT)
    Q_PROPERTY(QString openNearby MEMBER openNearby CONSTANT)
    Q_PROPERTY(QString revealLatest MEMBER revealLatest CONSTANT)
    Q_PROPERTY(QString lanTitle MEMBER lanTitle CONSTANT)
    Q_PROPERTY(QString lanDetail MEMBER lanDetail CONSTANT)
    Q_PROPERTY(QString stopReceiving MEMBER stopReceiving CONSTANT)
    Q_PROPERTY(QString startReceiving MEMBER startReceiving CONSTANT)
    Q_PROPERTY(QString lanSafety MEMBER lanSafety CONSTANT)
    Q_PROPERTY(QString saveFolder MEMBER saveFolder CONSTANT)
    Q_PROPERTY(QString openFolder MEMBER openFolder CONSTANT)
    Q_PROPERTY(QString otherAddress MEMBER otherAddress CONSTANT)
    Q_PROPERTY(QString otherAddressDescription MEMBER otherAddressDescription CONSTANT)
    // The upload address card.
    Q_PROPERTY(QString uploadCodeDescription MEMBER uploadCodeDescription CONSTANT)
    Q_PROPERTY(QString uploadScan MEMBER uploadScan CONSTANT)
    Q_PROPERTY(QString uploadDetail MEMBER uploadDetail CONSTANT)
    Q_PROPERTY(QString copyUploadAddress MEMBER copyUploadAddress CONSTANT)
    Q_PROPERTY(QString uploadAddressCopied MEMBER uploadAddressCopied CONSTANT)
    Q_PROPERTY(QString firewallIntro MEMBER firewallIntro CONSTANT)
    Q_PROPERTY(QString copyCommand MEMBER copyCommand CONSTANT)
    Q_PROPERTY(QString commandCopied MEMBER commandCopied CONSTANT)
    // The share window.
    Q_PROPERTY(QString shareScan MEMBER shareScan CONSTANT)
    Q_PROPERTY(QString shareDetail MEMBER shareDetail CONSTANT)
    Q_PROPERTY(QString shareCodeDescription MEMBER shareCodeDescription CONSTANT)
    Q_PROPERTY(QString copyShareAddress MEMBER copyShareAddress CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
    Q_PROPERTY(QString done MEMBER done CONSTANT)

public:
    using QObject::QObject;

    // Each string in this block backs the property of the same name above, so a rename or removal
    // has to be made in both places. CONSTANT fits the const members: the property gets no setter
    // and no change signal, and a QML binding reads it without expecting updates.
    const QString appName = QStringLiteral("Quindle");
    const QString fileMenu = QStringLiteral("文件");
    // The ellipsis is part of the label, as in chooseFiles and sendButton.
    const QString addFiles = QStringLiteral("添加文件…");
    const QString tagline = QStringLiteral("文件，就在设备之间。");
    const QString receivingBadge = QStringLiteral("局域网接收中");
    const QString direction = QStringLiteral("传输方向");
    const QString sendToPhone = QStringLiteral("发送到手机");
    // Names both phone families, since the upload page is reached with a browser rather than a
    // particular app.
    const QString receiveTab = QStringLiteral("接收文件 · iPhone / 安卓");
    const QString footer = QStringLiteral("手机与电脑连同一局域网，扫码即传");
    const QString noticeOk = QStringLiteral("知道了");

    const QString dropTitle = QStringLiteral("拖入文件，送到手机");
    const QString dropDetail = QStringLiteral("照片、视频、文档，也可以一次选择多个文件。");
    const QString chooseFiles = QStringLiteral("选择文件…");
    const QString clearList = QStringLiteral("清空");
    const QString sendButton = QStringLiteral("发送到手机…");
    // Covers the two causes the user can act on: a different network and a firewall that refuses
    // connections.
    const QString sendHelp =
        QStringLiteral("手机打不开下载页？让手机与电脑连同一 Wi-Fi，并允许防火墙接受局域网连接。");

    const QString nearbyTitle = QStringLiteral("用 KDE Connect 接收");
    // The \n is a deliberate line break, so whatever shows this text needs room for two lines. The
    // second line tells the user that KDE Connect, not Quindle, confirms and stores these files.
    const QString nearbyDetail = QStringLiteral(
        "在手机的 KDE Connect 中选择这台电脑，分享文件。\n接收确认和文件保存由 KDE Connect 处理。");
    const QString openNearby = QStringLiteral("打开 KDE Connect");
    const QString revealLatest = QStringLiteral("显示最新文件");
    const QString lanTitle = QStringLiteral("手机传到电脑");
    const QString lanDetail = QStringLiteral("连同一 Wi-Fi · 扫码 · 浏览器选择文件上传");
    const QString stopReceiving = QStringLiteral("关闭接收");
    const QString startReceiving = QStringLiteral("开启局域网接收");
    // The adjacent literals join into one string without a separator. The text makes promises
    // about behaviour: plain HTTP on the local network, uploads by whoever holds the code, a limit
    // of 2 GB per file, and an end to receiving when the window closes. Nothing in this class
    // enforces them, so a change to that behaviour needs a change here too.
    const QString lanSafety = QStringLiteral(
        "仅在可信局域网开启。持有二维码的人可上传；传输使用局域网 HTTP，不经云端。单文件最多 2 GB。"
        "关闭窗口会退出并停止接收。");
    // Spells out the default destination, the Quindle folder inside the download folder; it is
    // fixed wording and does not follow a different directory.
    const QString saveFolder = QStringLiteral("保存到 下载 / Quindle");
    const QString openFolder = QStringLiteral("打开接收文件夹");
    const QString otherAddress = QStringLiteral("换地址");
    const QString otherAddressDescription = QStringLiteral("选择这台电脑的其他网络地址");

    const QString uploadCodeDescription = QStringLiteral("用手机相机扫描此二维码打开上传页面");
    const QString uploadScan = QStringLiteral("用手机相机扫码");
    // Like nearbyDetail, this holds a line break and takes two lines.
    const QString uploadDetail =
        QStringLiteral("也可以把地址复制到手机浏览器。\niPhone、平板和电脑浏览器同样可用。");
    const QString copyUploadAddress = QStringLiteral("复制上传地址");
    // Says both that the copy succeeded and that the address stops working once receiving is
    // turned off.
    const QString uploadAddressCopied = QStringLiteral("上传地址已复制。关闭接收后，这个地址会失效。");
    // Ends in a colon because a terminal command is meant to be shown after it.
    const QString firewallIntro = QStringLiteral("手机打不开地址？防火墙可能拦截了这个端口，可在终端运行：");
    const QString copyCommand = QStringLiteral("复制命令");
    // Tells the user that copying changes nothing by itself: the command still has to be run by
    // hand.
    const QString commandCopied = QStringLiteral("命令已复制。Quindle 不会自行更改防火墙。");

    const QString shareScan = QStringLiteral("用手机扫码下载");
    // Speaks of downloading, while uploadDetail speaks of the opposite direction; the two address
    // cards need separate wording.
    const QString shareDetail =
        QStringLiteral("手机与这台电脑连接同一 Wi-Fi，用相机扫描二维码，在浏览器中下载文件。");
    const QString shareCodeDescription = QStringLiteral("用手机相机扫描此二维码打开下载页面");
    const QString copyShareAddress = QStringLiteral("复制下载地址");
    const QString cancel = QStringLiteral("取消");
    const QString done = QStringLiteral("完成");

    // Lines with a count or a name in them.
    Q_INVOKABLE static QString pendingHeader(int count) { return QStringLiteral("待发送 · %1 项").arg(count); }
    // Plain concatenation leaves the name untouched, so a file called "%1.txt" appears exactly
    // like that.
    Q_INVOKABLE static QString removeFile(const QString& name) { return QStringLiteral("移除 ") + name; }
    // The count replaces %1: receivedCount(3) gives "最近收到 3 个文件". The wording is the same for 0, 1
    // and larger counts, as Chinese needs no plural form.
    Q_INVOKABLE static QString receivedCount(int count) { return QStringLiteral("最近收到 %1 个文件").arg(count); }
    Q_INVOKABLE static QString downloadCount(int count) { return QStringLiteral("已下载 %1 次").arg(count); }

    // The desktop services' notices.
    static inline const QString folderFailed = QStringLiteral("无法打开接收文件夹：");
    // A complete sentence for the case without a reason to add, unlike folderFailed, whose colon
    // expects more text.
    static inline const QString folderRefused = QStringLiteral("无法打开接收文件夹。");
    // A prefix: the reason follows the colon.
    static inline const QString nearbyFailed = QStringLiteral("无法打开 KDE Connect：");
    // Has no final full stop, so it can stand after a prefix such as nearbyFailed.
    static inline const QString nearbyMissing = QStringLiteral("没有安装 KDE Connect，可在系统的软件中心安装");
    static inline const QString nearbyNotStarted = QStringLiteral("kdeconnect-app 未能启动");

    // The terminal commands' lines.
    static inline const QString unreadable = QStringLiteral("无法读取：");
    // A prefix for one line of terminal output; the caller supplies what was downloaded.
    static inline const QString downloaded = QStringLiteral("已下载：");
    static inline const QString phoneConnected = QStringLiteral("手机已连接：");
    // Expects the command that opens the port after the colon. firewallUndo is its counterpart for
    // the command that closes it again.
    static inline const QString firewallOpen = QStringLiteral("防火墙可能拦截手机的连接，放行这个端口：");
    static inline const QString firewallUndo = QStringLiteral("不再需要时可撤销放行：");
    // portInUse(8080) starts with "端口 8080 已被占用". The advice to drop --port makes sense only when
    // the user chose the port, so it does not suit a port picked by the system.
    static QString portInUse(quint16 port) {
        return QStringLiteral("端口 %1 已被占用：请换一个端口，或去掉 --port 由系统选择").arg(port);
    }
};

} // namespace quindle
