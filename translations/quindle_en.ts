<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>DownloadPage</name>
    <message>
        <source>Quindle · 发到手机</source>
        <translation>Quindle · Send to phone</translation>
    </message>
    <message>
        <source>把文件，存到手机。</source>
        <translation>Files, saved to your phone.</translation>
    </message>
    <message>
        <source>点文件名即可下载。iPhone 下载的文件在「文件」App 的「下载」中。</source>
        <translation>Tap a file&apos;s name to download it. On an iPhone, downloads are in the Files app, under Downloads.</translation>
    </message>
    <message>
        <source>链接仅本次发送有效。局域网 HTTP 传输不加密，请在可信网络中使用。</source>
        <translation>The link works for this share only. Transfers over the LAN use unencrypted HTTP; use them on a network you trust.</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>存为 %1</source>
        <translation>Save as %1</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>无法自动复制：请长按上面的文字，全选后拷贝</source>
        <translation>Cannot copy automatically: press and hold the text above, select all, then copy</translation>
    </message>
    <message>
        <source>文字%1.txt</source>
        <translation>Text %1.txt</translation>
    </message>
</context>
<context>
    <name>SendTexts</name>
    <message>
        <source>选择文件后，用手机扫码下载。</source>
        <translation>Choose files, then scan the code with your phone to download them.</translation>
    </message>
    <message>
        <source>已清空待发送列表。</source>
        <translation>List cleared.</translation>
    </message>
    <message>
        <source>文件已移动或无法读取，请移除后重新添加。</source>
        <translation>A file was moved or can&apos;t be read. Remove it and add it again.</translation>
    </message>
    <message>
        <source>暂时无法发送到手机。请连接 Wi-Fi，并确认文件仍可读取。</source>
        <translation>Can&apos;t send to a phone right now. Connect to Wi-Fi and check that the files can still be read.</translation>
    </message>
    <message>
        <source>在发送窗口中用手机扫码下载；可随时取消。</source>
        <translation>Scan the code in the send window with your phone to download. You can cancel at any time.</translation>
    </message>
    <message>
        <source>发送窗口已关闭，是否收到请以手机为准。</source>
        <translation>The send window is closed. Check on your phone whether everything arrived.</translation>
    </message>
    <message>
        <source>已取消发送，文件仍保留在列表中。</source>
        <translation>Sending cancelled. The files are still in the list.</translation>
    </message>
    <message>
        <source>发送未完成：</source>
        <translation>Sending failed: </translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>剪贴板里没有文字或文件。</source>
        <translation>The clipboard has no text or files.</translation>
    </message>
    <message>
        <source>文字超过 64 KB，请存为文件后发送。</source>
        <translation>The text is over 64 KB. Save it as a file and send that instead.</translation>
    </message>
    <message>
        <source>文字为空，没有可发送的内容。</source>
        <translation>The text is empty; there is nothing to send.</translation>
    </message>
    <message>
        <source>文字不是有效的 UTF-8，无法发送。</source>
        <translation>The text is not valid UTF-8 and can&apos;t be sent.</translation>
    </message>
    <message numerus="yes">
        <source>已选择 %n 个项目，准备发送。</source>
        <translation>
            <numerusform>%n item ready to send.</numerusform>
            <numerusform>%n items ready to send.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %n 个项目无法读取，请重新选择。</source>
        <translation>
            <numerusform>%n item can&apos;t be read. Please choose it again.</numerusform>
            <numerusform>%n items can&apos;t be read. Please choose them again.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>Terminal</name>
    <message>
        <source>在这台电脑与附近的手机之间传文件。</source>
        <translation>Moves files between this computer and nearby phones.</translation>
    </message>
    <message>
        <source>命令（各自用 --help 列出选项）：</source>
        <translation>Commands (each lists its options with --help):</translation>
    </message>
    <message>
        <source>不开窗口，接收手机浏览器传来的文件。</source>
        <translation>Receives files from phone browsers without a window.</translation>
    </message>
    <message>
        <source>不开窗口，把文件发送到手机浏览器。</source>
        <translation>Offers files to a phone&apos;s browser without a window.</translation>
    </message>
    <message>
        <source>打开窗口，给出的文件加入待发送列表。</source>
        <translation>Opens the window with these files in the list to send.</translation>
    </message>
    <message>
        <source>收到的文件保存到 DIR，而不是下载文件夹中的 Quindle 文件夹。</source>
        <translation>Saves received files in DIR instead of the Quindle folder in Downloads.</translation>
    </message>
    <message>
        <source>使用这台电脑的这个地址，而不是自动找到的第一个。</source>
        <translation>Serves on this address of the computer instead of the first one found.</translation>
    </message>
    <message>
        <source>使用这个端口（默认为 0，由系统选择）。</source>
        <translation>Serves on this port (0, the default, lets the system choose).</translation>
    </message>
    <message>
        <source>同时发送这段文字（- 表示从标准输入读取）。</source>
        <translation>Also offers this text (- reads it from standard input).</translation>
    </message>
    <message>
        <source>要发送的文件；文件夹以 zip 压缩包发送。</source>
        <translation>A file to send; a folder is sent as a zip archive.</translation>
    </message>
    <message>
        <source>用法：%1</source>
        <translation>Usage: %1</translation>
    </message>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>开启后，用手机浏览器扫码传文件</source>
        <translation>Start receiving, then scan the code with your phone to send files</translation>
    </message>
    <message>
        <source>未找到局域网 IPv4，请连接 Wi-Fi 后重试</source>
        <translation>No local network IPv4 address found. Connect to Wi-Fi and try again</translation>
    </message>
    <message>
        <source>无法开启接收：</source>
        <translation>Can&apos;t start receiving: </translation>
    </message>
    <message>
        <source>等待手机传入 · 文件保存在下载文件夹</source>
        <translation>Waiting for a phone · files are saved in the Downloads folder</translation>
    </message>
    <message>
        <source>网络暂不可用：</source>
        <translation>Network unavailable: </translation>
    </message>
    <message>
        <source>接收服务失败：</source>
        <translation>Receiving failed: </translation>
    </message>
    <message>
        <source>接收已关闭，原二维码已失效</source>
        <translation>Receiving is off; the old QR code no longer works</translation>
    </message>
    <message>
        <source>已收到：</source>
        <translation>Received: </translation>
    </message>
    <message>
        <source>已收到文字</source>
        <translation>Text received</translation>
    </message>
    <message>
        <source>接收文件夹所在的磁盘是只读的，手机传来的文件无法保存</source>
        <translation>The receive folder&apos;s drive is read-only, so files from a phone can&apos;t be saved</translation>
    </message>
    <message>
        <source>接收文件夹所在的磁盘已满，请先腾出空间再让手机传文件</source>
        <translation>The receive folder&apos;s drive is full. Free up space before sending files from a phone</translation>
    </message>
    <message>
        <source>Quindle</source>
        <translation>Quindle</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>添加文件…</source>
        <translation>Add files…</translation>
    </message>
    <message>
        <source>添加文件夹…</source>
        <translation>Add folder…</translation>
    </message>
    <message>
        <source>文件，就在设备之间。</source>
        <translation>Files, right between your devices.</translation>
    </message>
    <message>
        <source>局域网接收中</source>
        <translation>Receiving on local network</translation>
    </message>
    <message>
        <source>传输方向</source>
        <translation>Transfer direction</translation>
    </message>
    <message>
        <source>发送到手机</source>
        <translation>Send to phone</translation>
    </message>
    <message>
        <source>接收文件 · iPhone / 安卓</source>
        <translation>Receive files · iPhone / Android</translation>
    </message>
    <message>
        <source>手机与电脑连同一局域网，扫码即传</source>
        <translation>Phone and computer on the same network: scan and send</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>拖入文件，送到手机</source>
        <translation>Drop files here to send them to a phone</translation>
    </message>
    <message>
        <source>照片、视频、文档，也可以一次选择多个文件。</source>
        <translation>Photos, videos, documents. You can choose several files at once.</translation>
    </message>
    <message>
        <source>选择文件…</source>
        <translation>Choose files…</translation>
    </message>
    <message>
        <source>粘贴文字</source>
        <translation>Paste text</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>发送到手机…</source>
        <translation>Send to phone…</translation>
    </message>
    <message>
        <source>手机打不开下载页？让手机与电脑连同一 Wi-Fi，并允许防火墙接受局域网连接。</source>
        <translation>Phone can&apos;t open the download page? Put the phone and this computer on the same Wi-Fi and let the firewall accept local network connections.</translation>
    </message>
    <message>
        <source>用 KDE Connect 接收</source>
        <translation>Receive with KDE Connect</translation>
    </message>
    <message>
        <source>在手机的 KDE Connect 中选择这台电脑，分享文件。
接收确认和文件保存由 KDE Connect 处理。</source>
        <translation>In KDE Connect on the phone, choose this computer and share files.
KDE Connect confirms and saves what arrives.</translation>
    </message>
    <message>
        <source>打开 KDE Connect</source>
        <translation>Open KDE Connect</translation>
    </message>
    <message>
        <source>手机传到电脑</source>
        <translation>Phone to computer</translation>
    </message>
    <message>
        <source>连同一 Wi-Fi · 扫码 · 浏览器选择文件上传</source>
        <translation>Same Wi-Fi · scan the code · upload files in the browser</translation>
    </message>
    <message>
        <source>关闭接收</source>
        <translation>Stop receiving</translation>
    </message>
    <message>
        <source>开启局域网接收</source>
        <translation>Start receiving</translation>
    </message>
    <message>
        <source>仅在可信局域网开启。持有二维码的人可上传；传输使用局域网 HTTP，不经云端。网页上传的文件大小只受磁盘空间限制；curl 单次上传最多 %1，需去掉 Expect 请求头：curl -H &apos;Expect:&apos; -T 文件 -X POST &apos;地址upload?name=文件名&apos;。关闭窗口会退出并停止接收。</source>
        <translation>Turn this on only on a network you trust. Anyone with the QR code can upload; files travel over HTTP on the local network, never through the cloud. Uploads from the web page are limited only by disk space; one curl upload carries at most %1 and needs the Expect header removed: curl -H &apos;Expect:&apos; -T FILE -X POST &apos;ADDRESSupload?name=NAME&apos;. Closing the window quits and stops receiving.</translation>
    </message>
    <message>
        <source>保存到 下载 / Quindle</source>
        <translation>Saves to Downloads / Quindle</translation>
    </message>
    <message>
        <source>打开接收文件夹</source>
        <translation>Open receive folder</translation>
    </message>
    <message>
        <source>换地址</source>
        <translation>Change address</translation>
    </message>
    <message>
        <source>选择这台电脑的其他网络地址</source>
        <translation>Choose another network address of this computer</translation>
    </message>
    <message>
        <source>接收方式</source>
        <translation>How to receive</translation>
    </message>
    <message numerus="yes">
        <source>已收到 · %n 项</source>
        <translation>
            <numerusform>Received · %n</numerusform>
            <numerusform>Received · %n</numerusform>
        </translation>
    </message>
    <message>
        <source>本次收到的文件</source>
        <translation>Files received this session</translation>
    </message>
    <message>
        <source>在文件夹中显示</source>
        <translation>Show in folder</translation>
    </message>
    <message>
        <source>按回车键或双击打开</source>
        <translation>Press Enter or double-click to open</translation>
    </message>
    <message>
        <source>无法打开这个文件，它可能已被移动或删除。</source>
        <translation>Can&apos;t open this file. It may have been moved or deleted.</translation>
    </message>
    <message>
        <source>收到的文字</source>
        <translation>Received texts</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>文字已复制。</source>
        <translation>Text copied.</translation>
    </message>
    <message>
        <source>无法在浏览器中打开这个网址。</source>
        <translation>Can&apos;t open this address in the browser.</translation>
    </message>
    <message>
        <source>用手机相机扫描此二维码打开上传页面</source>
        <translation>Scan this QR code with the phone&apos;s camera to open the upload page</translation>
    </message>
    <message>
        <source>用手机相机扫码</source>
        <translation>Scan with your phone&apos;s camera</translation>
    </message>
    <message>
        <source>也可以把地址复制到手机浏览器。
iPhone、平板和电脑浏览器同样可用。</source>
        <translation>Or copy the address into the phone&apos;s browser.
Works in iPhone, tablet and computer browsers too.</translation>
    </message>
    <message>
        <source>复制上传地址</source>
        <translation>Copy upload address</translation>
    </message>
    <message>
        <source>上传地址已复制。关闭接收后，这个地址会失效。</source>
        <translation>Upload address copied. It stops working when receiving is turned off.</translation>
    </message>
    <message>
        <source>手机打不开地址？防火墙可能拦截了这个端口，可在终端运行：</source>
        <translation>Phone can&apos;t open the address? A firewall may be blocking this port. Run this in a terminal:</translation>
    </message>
    <message>
        <source>复制命令</source>
        <translation>Copy command</translation>
    </message>
    <message>
        <source>命令已复制。Quindle 不会自行更改防火墙。</source>
        <translation>Command copied. Quindle never changes the firewall itself.</translation>
    </message>
    <message>
        <source>接收已关闭。若曾按提示放行端口，不再需要时可运行：</source>
        <translation>Receiving is off. If you opened the port as suggested, close it again when no longer needed:</translation>
    </message>
    <message>
        <source>用手机扫码下载</source>
        <translation>Scan with your phone to download</translation>
    </message>
    <message>
        <source>手机与这台电脑连接同一 Wi-Fi，用相机扫描二维码，在浏览器中下载文件。</source>
        <translation>Connect the phone to the same Wi-Fi as this computer, scan the QR code with its camera and download the files in the browser.</translation>
    </message>
    <message>
        <source>用手机相机扫描此二维码打开下载页面</source>
        <translation>Scan this QR code with the phone&apos;s camera to open the download page</translation>
    </message>
    <message>
        <source>复制下载地址</source>
        <translation>Copy download address</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>上传地址</source>
        <translation>Upload address</translation>
    </message>
    <message>
        <source>下载地址</source>
        <translation>Download address</translation>
    </message>
    <message>
        <source>防火墙命令</source>
        <translation>Firewall command</translation>
    </message>
    <message>
        <source>正在接收的文件</source>
        <translation>Files being received</translation>
    </message>
    <message>
        <source>发送的项目</source>
        <translation>Items being sent</translation>
    </message>
    <message>
        <source>正在计算大小</source>
        <translation>Calculating size</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>下载地址已复制。结束发送后，这个地址会失效。</source>
        <translation>Download address copied. It stops working when sending ends.</translation>
    </message>
    <message>
        <source>%1 的进度</source>
        <translation>Progress of %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>已连接：%1 等 %n 台</source>
        <translation>
            <numerusform>Connected: %1 and others (%n in all)</numerusform>
            <numerusform>Connected: %1 and others (%n in all)</numerusform>
        </translation>
    </message>
    <message>
        <source>已连接：%1</source>
        <translation>Connected: %1</translation>
    </message>
    <message numerus="yes">
        <source>待发送 · %n 项</source>
        <translation>
            <numerusform>To send · %n item</numerusform>
            <numerusform>To send · %n items</numerusform>
        </translation>
    </message>
    <message>
        <source>移除 %1</source>
        <translation>Remove %1</translation>
    </message>
    <message>
        <source>复制文字：%1</source>
        <translation>Copy text: %1</translation>
    </message>
    <message>
        <source>在浏览器中打开 %1</source>
        <translation>Open %1 in the browser</translation>
    </message>
    <message>
        <source>来自 %1</source>
        <translation>From %1</translation>
    </message>
    <message>
        <source>正在接收 %1，来自 %2</source>
        <translation>Receiving %1 from %2</translation>
    </message>
    <message>
        <source>%1，%2，%3 收到，来自 %4</source>
        <translation>%1, %2, received at %3 from %4</translation>
    </message>
    <message>
        <source>在文件夹中显示 %1</source>
        <translation>Show %1 in folder</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>已暂停 %1，来自 %2，手机回到页面后自动继续</source>
        <translation>Paused %1 from %2; it continues when the phone is back on the page</translation>
    </message>
    <message>
        <source>已暂停：%1（已收到 %2），手机回到页面后自动继续</source>
        <translation>Paused: %1 (%2 received), continues when the phone is back on the page</translation>
    </message>
    <message>
        <source>继续接收：%1，从 %2 起</source>
        <translation>Resuming: %1 from %2</translation>
    </message>
    <message>
        <source>接收中：%1 · %2% · %3 · %4 · 来自 %5</source>
        <translation>Receiving: %1 · %2% · %3 · %4 · from %5</translation>
    </message>
    <message numerus="yes">
        <source>已下载 %n 次</source>
        <translation>
            <numerusform>Downloaded %n time</numerusform>
            <numerusform>Downloaded %n times</numerusform>
        </translation>
    </message>
    <message>
        <source>无法打开接收文件夹：</source>
        <translation>Can&apos;t open the receive folder: </translation>
    </message>
    <message>
        <source>无法打开接收文件夹。</source>
        <translation>Can&apos;t open the receive folder.</translation>
    </message>
    <message>
        <source>这台电脑上没有能打开文件夹的文件管理器。</source>
        <translation>This computer has no file manager that can open folders.</translation>
    </message>
    <message>
        <source>无法打开 KDE Connect：</source>
        <translation>Can&apos;t open KDE Connect: </translation>
    </message>
    <message>
        <source>没有安装 KDE Connect，可在系统的软件中心安装</source>
        <translation>KDE Connect isn&apos;t installed. You can install it from the system&apos;s software center</translation>
    </message>
    <message>
        <source>kdeconnect-app 未能启动</source>
        <translation>kdeconnect-app didn&apos;t start</translation>
    </message>
    <message>
        <source>收到文件或文字时通知</source>
        <translation>Notify when files or texts arrive</translation>
    </message>
    <message numerus="yes">
        <source>已收到 %n 个文件</source>
        <translation>
            <numerusform>Received %n file</numerusform>
            <numerusform>Received %n files</numerusform>
        </translation>
    </message>
    <message>
        <source>已暂停：</source>
        <translation>Paused: </translation>
    </message>
    <message>
        <source>已收到 %1 / %2，手机回到页面后自动继续</source>
        <translation>%1 of %2 received; it continues when the phone is back on the page</translation>
    </message>
    <message>
        <source>继续传输</source>
        <translation>Keep transferring</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message numerus="yes">
        <source>正在接收 %n 个文件</source>
        <translation>
            <numerusform>receiving %n file</numerusform>
            <numerusform>receiving %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件已暂停接收</source>
        <translation>
            <numerusform>%n paused file</numerusform>
            <numerusform>%n paused files</numerusform>
        </translation>
    </message>
    <message>
        <source>正在发送到手机</source>
        <translation>sending to a phone</translation>
    </message>
    <message>
        <source>%1，退出会中断传输。</source>
        <translation>Still in progress: %1. Quitting will interrupt the transfer.</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>无法读取：</source>
        <translation>Can&apos;t read: </translation>
    </message>
    <message>
        <source>已下载：</source>
        <translation>Downloaded: </translation>
    </message>
    <message>
        <source>手机已连接：</source>
        <translation>Phone connected: </translation>
    </message>
    <message>
        <source>防火墙可能拦截手机的连接，放行这个端口：</source>
        <translation>A firewall may block the phone&apos;s connection. Open the port with: </translation>
    </message>
    <message>
        <source>不再需要时可撤销放行：</source>
        <translation>To close the port again when no longer needed: </translation>
    </message>
    <message>
        <source>用 curl 上传：curl -H &apos;Expect:&apos; -T FILE -X POST &apos;%1upload?name=FILE&apos;</source>
        <translation>Upload with curl: curl -H &apos;Expect:&apos; -T FILE -X POST &apos;%1upload?name=FILE&apos;</translation>
    </message>
    <message>
        <source>端口 %1 已被占用：请换一个端口，或去掉 --port 由系统选择</source>
        <translation>Port %1 is in use: choose another port, or leave out --port to let the system choose</translation>
    </message>
    <message>
        <source>地址 %1 已从本机移除</source>
        <translation>Address %1 has left this computer</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>已保存为 %1，来自 %2</source>
        <translation>Saved as %1, from %2</translation>
    </message>
</context>
<context>
    <name>UploadPage</name>
    <message>
        <source>QUINDLE / 局域网直传</source>
        <translation>QUINDLE / LAN TRANSFER</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Quindle · 发到电脑</source>
        <translation>Quindle · Send to computer</translation>
    </message>
    <message>
        <source>把照片，传到电脑。</source>
        <translation>Photos, straight to your computer.</translation>
    </message>
    <message>
        <source>从相册选好图片，点一下上传。</source>
        <translation>Pick pictures from your photo library and tap Upload.</translation>
    </message>
    <message>
        <source>也能发送视频和文档，不用安装 App。</source>
        <translation>Videos and documents work too, with no app to install.</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>Choose photos</translation>
    </message>
    <message>
        <source>相册图片 · 支持多选</source>
        <translation>From your photo library · several at once</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose files</translation>
    </message>
    <message>
        <source>视频、文档等</source>
        <translation>Videos, documents and more</translation>
    </message>
    <message>
        <source>开始上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>上传进度</source>
        <translation>Upload progress</translation>
    </message>
    <message>
        <source>先选择图片或文件，大小只受电脑磁盘空间限制；锁屏或断网后回到此页会自动继续。</source>
        <translation>Choose photos or files first; only the computer&apos;s free space limits their size. After a locked screen or a lost connection, come back to this page and the upload carries on.</translation>
    </message>
    <message>
        <source>要发送的文字</source>
        <translation>Text to send</translation>
    </message>
    <message>
        <source>输入或粘贴文字、链接</source>
        <translation>Type or paste text or a link</translation>
    </message>
    <message>
        <source>发送文字</source>
        <translation>Send text</translation>
    </message>
    <message>
        <source>文字直接显示在电脑上，最多 64 KB。</source>
        <translation>The text shows up on the computer, up to 64 KB.</translation>
    </message>
    <message>
        <source>保持页面开启，文件保存到电脑的「下载 / Quindle」。</source>
        <translation>Keep this page open. Files are saved in Downloads / Quindle on the computer.</translation>
    </message>
    <message>
        <source>手机与电脑需连接同一 Wi-Fi。链接仅本次接收有效。</source>
        <translation>The phone and the computer must be on the same Wi-Fi. The link works for this session only.</translation>
    </message>
    <message>
        <source>局域网 HTTP 传输不加密，请在可信网络中使用。</source>
        <translation>Transfers over the LAN use unencrypted HTTP; use them on a network you trust.</translation>
    </message>
    <message>
        <source>再次上传所选文件</source>
        <translation>Upload the selected files again</translation>
    </message>
    <message>
        <source>已选 {count} 项，点击开始上传</source>
        <translation>{count} selected; tap Upload</translation>
    </message>
    <message>
        <source>正在上传 {number} / {count}：{name}</source>
        <translation>Uploading {number} of {count}: {name}</translation>
    </message>
    <message>
        <source>已暂停：{name}（{held} / {size}）</source>
        <translation>Paused: {name} ({held} / {size})</translation>
    </message>
    <message>
        <source>已暂停，回到此页后自动继续</source>
        <translation>Paused; it carries on when you come back to this page</translation>
    </message>
    <message>
        <source>电脑没有响应，恢复后自动继续</source>
        <translation>The computer is not answering; it carries on once it does</translation>
    </message>
    <message>
        <source>完成：{successes} 个成功</source>
        <translation>Done: {successes} uploaded</translation>
    </message>
    <message>
        <source>，{failures} 个失败</source>
        <translation>, {failures} failed</translation>
    </message>
    <message>
        <source>✓ {text}</source>
        <translation>✓ {text}</translation>
    </message>
    <message>
        <source>✕ {name}：{text}</source>
        <translation>✕ {name}: {text}</translation>
    </message>
    <message>
        <source>服务器返回 {status}</source>
        <translation>The server answered {status}</translation>
    </message>
    <message>
        <source>正在发送文字…</source>
        <translation>Sending text…</translation>
    </message>
    <message>
        <source>✕ {text}</source>
        <translation>✕ {text}</translation>
    </message>
    <message>
        <source>✕ 网络中断，请检查电脑接收是否仍开启；重试前查看电脑是否已收到</source>
        <translation>✕ Connection lost. Check that the computer is still receiving; before you retry, see whether it already got the text</translation>
    </message>
    <message>
        <source>✕ 发送超时；重试前查看电脑是否已收到</source>
        <translation>✕ Sending timed out; before you retry, see whether the computer already got the text</translation>
    </message>
</context>
<context>
    <name>messages</name>
    <message>
        <source>请求头过大</source>
        <translation>Request header too large</translation>
    </message>
    <message>
        <source>请求格式无效</source>
        <translation>Invalid request</translation>
    </message>
    <message>
        <source>请求头无效</source>
        <translation>Invalid request header</translation>
    </message>
    <message>
        <source>不支持重复请求头</source>
        <translation>Repeated request headers are not supported</translation>
    </message>
    <message>
        <source>不支持此传输方式</source>
        <translation>This transfer method is not supported</translation>
    </message>
    <message>
        <source>页面请求不应包含正文</source>
        <translation>A page request must not have a body</translation>
    </message>
    <message>
        <source>来源未获允许</source>
        <translation>Origin not allowed</translation>
    </message>
    <message>
        <source>接收链接无效或已失效</source>
        <translation>This receive link is invalid or has expired</translation>
    </message>
    <message>
        <source>没有此接口</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>字节</source>
        <translation>bytes</translation>
    </message>
    <message>
        <source>没有此文件</source>
        <translation>No such file</translation>
    </message>
    <message>
        <source>请求的范围超出文件大小</source>
        <translation>The requested range is past the end of the file</translation>
    </message>
    <message>
        <source>文件已更改，请重新下载</source>
        <translation>The file has changed; download it again</translation>
    </message>
    <message>
        <source>缺少有效文件大小</source>
        <translation>Missing a valid file size</translation>
    </message>
    <message>
        <source>文件名无效，请更名后重试</source>
        <translation>Invalid file name; rename the file and try again</translation>
    </message>
    <message>
        <source>文件长度与声明不一致</source>
        <translation>The file&apos;s length does not match its declared size</translation>
    </message>
    <message>
        <source>无法创建文件，请检查下载文件夹权限或剩余空间</source>
        <translation>Cannot create the file; check the Downloads folder&apos;s permissions and free space</translation>
    </message>
    <message>
        <source>写入失败，请检查磁盘空间与文件夹权限</source>
        <translation>Write failed; check the disk space and the folder&apos;s permissions</translation>
    </message>
    <message>
        <source>无法设置文件来源标记，本次接收已取消</source>
        <translation>Cannot mark where the file came from; this transfer was cancelled</translation>
    </message>
    <message>
        <source>磁盘同步失败，本次接收已取消</source>
        <translation>Syncing to disk failed; this transfer was cancelled</translation>
    </message>
    <message>
        <source>关闭文件失败，本次接收已取消</source>
        <translation>Closing the file failed; this transfer was cancelled</translation>
    </message>
    <message>
        <source>无法保存文件，请检查磁盘格式和文件夹权限</source>
        <translation>Cannot save the file; check the disk&apos;s format and the folder&apos;s permissions</translation>
    </message>
    <message>
        <source>同名文件过多，请更名后重试</source>
        <translation>Too many files with this name; rename it and try again</translation>
    </message>
    <message>
        <source>缺少有效文字长度</source>
        <translation>Missing a valid text length</translation>
    </message>
    <message>
        <source>文字为空，请输入后再发送</source>
        <translation>The text is empty; type something, then send</translation>
    </message>
    <message>
        <source>文字不能超过 64 KB</source>
        <translation>Text cannot be larger than 64 KB</translation>
    </message>
    <message>
        <source>文字编码无效，请使用 UTF-8</source>
        <translation>Invalid text encoding; use UTF-8</translation>
    </message>
    <message>
        <source>电脑已收到文字</source>
        <translation>Text received on the computer</translation>
    </message>
    <message>
        <source>续传参数无效</source>
        <translation>Invalid resume parameters</translation>
    </message>
    <message>
        <source>上传编号无效</source>
        <translation>Invalid upload ID</translation>
    </message>
    <message>
        <source>电脑上没有这个上传，请从头上传</source>
        <translation>The computer has no such upload; upload the file from the start</translation>
    </message>
    <message>
        <source>这个上传编号属于另一个文件</source>
        <translation>This upload ID belongs to another file</translation>
    </message>
    <message>
        <source>续传位置与电脑已收到的不一致</source>
        <translation>The resume position does not match what the computer has received</translation>
    </message>
    <message>
        <source>已收到这一段</source>
        <translation>Part received</translation>
    </message>
    <message>
        <source>电脑已收到这个文件的一部分</source>
        <translation>The computer has part of this file</translation>
    </message>
    <message>
        <source>电脑已收到整个文件，正在保存</source>
        <translation>The computer has the whole file and is saving it</translation>
    </message>
    <message>
        <source>已取消上传</source>
        <translation>Upload cancelled</translation>
    </message>
    <message>
        <source>未完成的上传过多，请先等其他文件传完</source>
        <translation>Too many unfinished uploads; wait for the other files to finish</translation>
    </message>
    <message>
        <source>未完成的上传合计不能超过 256 GB</source>
        <translation>Unfinished uploads cannot add up to more than 256 GB</translation>
    </message>
    <message>
        <source>电脑磁盘空间不足，无法为这个文件预留空间</source>
        <translation>Not enough space on this computer to set aside room for this file</translation>
    </message>
    <message>
        <source>单个文件不能超过 %1</source>
        <translation>A single file cannot be larger than %1</translation>
    </message>
    <message>
        <source>已保存：%1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>电脑磁盘空间不足：需要 %1，剩余 %2</source>
        <translation>Not enough space on this computer: needs %1, %2 free</translation>
    </message>
    <message>
        <source>电脑磁盘存不下这么大的单个文件：文件 %1，这个磁盘最多 %2</source>
        <translation>This computer&apos;s disk cannot hold a single file this large: the file is %1, the disk takes at most %2</translation>
    </message>
</context>
</TS>
