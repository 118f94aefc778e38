<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>DownloadPage</name>
    <message>
        <source>Quindle · 发到手机</source>
        <translation>Quindle · 发到手机</translation>
    </message>
    <message>
        <source>把文件，存到手机。</source>
        <translation>把文件，存到手机。</translation>
    </message>
    <message>
        <source>点文件名即可下载。iPhone 下载的文件在「文件」App 的「下载」中。</source>
        <translation>点文件名即可下载。iPhone 下载的文件在「文件」App 的「下载」中。</translation>
    </message>
    <message>
        <source>链接仅本次发送有效。局域网 HTTP 传输不加密，请在可信网络中使用。</source>
        <translation>链接仅本次发送有效。局域网 HTTP 传输不加密，请在可信网络中使用。</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>存为 %1</source>
        <translation>存为 %1</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>已复制</translation>
    </message>
    <message>
        <source>无法自动复制：请长按上面的文字，全选后拷贝</source>
        <translation>无法自动复制：请长按上面的文字，全选后拷贝</translation>
    </message>
    <message>
        <source>文字%1.txt</source>
        <translation>文字%1.txt</translation>
    </message>
</context>
<context>
    <name>SendTexts</name>
    <message>
        <source>选择文件后，用手机扫码下载。</source>
        <translation>选择文件后，用手机扫码下载。</translation>
    </message>
    <message>
        <source>已清空待发送列表。</source>
        <translation>已清空待发送列表。</translation>
    </message>
    <message>
        <source>文件已移动或无法读取，请移除后重新添加。</source>
        <translation>文件已移动或无法读取，请移除后重新添加。</translation>
    </message>
    <message>
        <source>暂时无法发送到手机。请连接 Wi-Fi，并确认文件仍可读取。</source>
        <translation>暂时无法发送到手机。请连接 Wi-Fi，并确认文件仍可读取。</translation>
    </message>
    <message>
        <source>在发送窗口中用手机扫码下载；可随时取消。</source>
        <translation>在发送窗口中用手机扫码下载；可随时取消。</translation>
    </message>
    <message>
        <source>发送窗口已关闭，是否收到请以手机为准。</source>
        <translation>发送窗口已关闭，是否收到请以手机为准。</translation>
    </message>
    <message>
        <source>已取消发送，文件仍保留在列表中。</source>
        <translation>已取消发送，文件仍保留在列表中。</translation>
    </message>
    <message>
        <source>发送未完成：</source>
        <translation>发送未完成：</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>剪贴板里没有文字或文件。</source>
        <translation>剪贴板里没有文字或文件。</translation>
    </message>
    <message>
        <source>文字超过 64 KB，请存为文件后发送。</source>
        <translation>文字超过 64 KB，请存为文件后发送。</translation>
    </message>
    <message>
        <source>文字为空，没有可发送的内容。</source>
        <translation>文字为空，没有可发送的内容。</translation>
    </message>
    <message>
        <source>文字不是有效的 UTF-8，无法发送。</source>
        <translation>文字不是有效的 UTF-8，无法发送。</translation>
    </message>
    <message numerus="yes">
        <source>已选择 %n 个项目，准备发送。</source>
        <translation>
            <numerusform>已选择 %n 个项目，准备发送。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %n 个项目无法读取，请重新选择。</source>
        <translation>
            <numerusform>有 %n 个项目无法读取，请重新选择。</numerusform>
        </translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1：%2</translation>
    </message>
</context>
<context>
    <name>Terminal</name>
    <message>
        <source>在这台电脑与附近的手机之间传文件。</source>
        <translation>在这台电脑与附近的手机之间传文件。</translation>
    </message>
    <message>
        <source>命令（各自用 --help 列出选项）：</source>
        <translation>命令（各自用 --help 列出选项）：</translation>
    </message>
    <message>
        <source>不开窗口，接收手机浏览器传来的文件。</source>
        <translation>不开窗口，接收手机浏览器传来的文件。</translation>
    </message>
    <message>
        <source>不开窗口，把文件发送到手机浏览器。</source>
        <translation>不开窗口，把文件发送到手机浏览器。</translation>
    </message>
    <message>
        <source>打开窗口，给出的文件加入待发送列表。</source>
        <translation>打开窗口，给出的文件加入待发送列表。</translation>
    </message>
    <message>
        <source>收到的文件保存到 DIR，而不是下载文件夹中的 Quindle 文件夹。</source>
        <translation>收到的文件保存到 DIR，而不是下载文件夹中的 Quindle 文件夹。</translation>
    </message>
    <message>
        <source>使用这台电脑的这个地址，而不是自动找到的第一个。</source>
        <translation>使用这台电脑的这个地址，而不是自动找到的第一个。</translation>
    </message>
    <message>
        <source>使用这个端口（默认为 0，由系统选择）。</source>
        <translation>使用这个端口（默认为 0，由系统选择）。</translation>
    </message>
    <message>
        <source>同时发送这段文字（- 表示从标准输入读取）。</source>
        <translation>同时发送这段文字（- 表示从标准输入读取）。</translation>
    </message>
    <message>
        <source>要发送的文件；文件夹以 zip 压缩包发送。</source>
        <translation>要发送的文件；文件夹以 zip 压缩包发送。</translation>
    </message>
    <message>
        <source>用法：%1</source>
        <translation>用法：%1</translation>
    </message>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>开启后，用手机浏览器扫码传文件</source>
        <translation>开启后，用手机浏览器扫码传文件</translation>
    </message>
    <message>
        <source>未找到局域网 IPv4，请连接 Wi-Fi 后重试</source>
        <translation>未找到局域网 IPv4，请连接 Wi-Fi 后重试</translation>
    </message>
    <message>
        <source>无法开启接收：</source>
        <translation>无法开启接收：</translation>
    </message>
    <message>
        <source>等待手机传入 · 文件保存在下载文件夹</source>
        <translation>等待手机传入 · 文件保存在下载文件夹</translation>
    </message>
    <message>
        <source>网络暂不可用：</source>
        <translation>网络暂不可用：</translation>
    </message>
    <message>
        <source>接收服务失败：</source>
        <translation>接收服务失败：</translation>
    </message>
    <message>
        <source>接收已关闭，原二维码已失效</source>
        <translation>接收已关闭，原二维码已失效</translation>
    </message>
    <message>
        <source>已收到：</source>
        <translation>已收到：</translation>
    </message>
    <message>
        <source>已收到文字</source>
        <translation>已收到文字</translation>
    </message>
    <message>
        <source>接收文件夹所在的磁盘是只读的，手机传来的文件无法保存</source>
        <translation>接收文件夹所在的磁盘是只读的，手机传来的文件无法保存</translation>
    </message>
    <message>
        <source>接收文件夹所在的磁盘已满，请先腾出空间再让手机传文件</source>
        <translation>接收文件夹所在的磁盘已满，请先腾出空间再让手机传文件</translation>
    </message>
    <message>
        <source>Quindle</source>
        <translation>Quindle</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>添加文件…</source>
        <translation>添加文件…</translation>
    </message>
    <message>
        <source>添加文件夹…</source>
        <translation>添加文件夹…</translation>
    </message>
    <message>
        <source>文件，就在设备之间。</source>
        <translation>文件，就在设备之间。</translation>
    </message>
    <message>
        <source>局域网接收中</source>
        <translation>局域网接收中</translation>
    </message>
    <message>
        <source>传输方向</source>
        <translation>传输方向</translation>
    </message>
    <message>
        <source>发送到手机</source>
        <translation>发送到手机</translation>
    </message>
    <message>
        <source>接收文件 · iPhone / 安卓</source>
        <translation>接收文件 · iPhone / 安卓</translation>
    </message>
    <message>
        <source>手机与电脑连同一局域网，扫码即传</source>
        <translation>手机与电脑连同一局域网，扫码即传</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>拖入文件，送到手机</source>
        <translation>拖入文件，送到手机</translation>
    </message>
    <message>
        <source>照片、视频、文档，也可以一次选择多个文件。</source>
        <translation>照片、视频、文档，也可以一次选择多个文件。</translation>
    </message>
    <message>
        <source>选择文件…</source>
        <translation>选择文件…</translation>
    </message>
    <message>
        <source>粘贴文字</source>
        <translation>粘贴文字</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>发送到手机…</source>
        <translation>发送到手机…</translation>
    </message>
    <message>
        <source>手机打不开下载页？让手机与电脑连同一 Wi-Fi，并允许防火墙接受局域网连接。</source>
        <translation>手机打不开下载页？让手机与电脑连同一 Wi-Fi，并允许防火墙接受局域网连接。</translation>
    </message>
    <message>
        <source>用 KDE Connect 接收</source>
        <translation>用 KDE Connect 接收</translation>
    </message>
    <message>
        <source>在手机的 KDE Connect 中选择这台电脑，分享文件。
接收确认和文件保存由 KDE Connect 处理。</source>
        <translation>在手机的 KDE Connect 中选择这台电脑，分享文件。
接收确认和文件保存由 KDE Connect 处理。</translation>
    </message>
    <message>
        <source>打开 KDE Connect</source>
        <translation>打开 KDE Connect</translation>
    </message>
    <message>
        <source>手机传到电脑</source>
        <translation>手机传到电脑</translation>
    </message>
    <message>
        <source>连同一 Wi-Fi · 扫码 · 浏览器选择文件上传</source>
        <translation>连同一 Wi-Fi · 扫码 · 浏览器选择文件上传</translation>
    </message>
    <message>
        <source>关闭接收</source>
        <translation>关闭接收</translation>
    </message>
    <message>
        <source>开启局域网接收</source>
        <translation>开启局域网接收</translation>
    </message>
    <message>
        <source>仅在可信局域网开启。持有二维码的人可上传；传输使用局域网 HTTP，不经云端。网页上传的文件大小只受磁盘空间限制；curl 单次上传最多 %1，需去掉 Expect 请求头：curl -H &apos;Expect:&apos; -T 文件 -X POST &apos;地址upload?name=文件名&apos;。关闭窗口会退出并停止接收。</source>
        <translation>仅在可信局域网开启。持有二维码的人可上传；传输使用局域网 HTTP，不经云端。网页上传的文件大小只受磁盘空间限制；curl 单次上传最多 %1，需去掉 Expect 请求头：curl -H &apos;Expect:&apos; -T 文件 -X POST &apos;地址upload?name=文件名&apos;。关闭窗口会退出并停止接收。</translation>
    </message>
    <message>
        <source>保存到 下载 / Quindle</source>
        <translation>保存到 下载 / Quindle</translation>
    </message>
    <message>
        <source>打开接收文件夹</source>
        <translation>打开接收文件夹</translation>
    </message>
    <message>
        <source>换地址</source>
        <translation>换地址</translation>
    </message>
    <message>
        <source>选择这台电脑的其他网络地址</source>
        <translation>选择这台电脑的其他网络地址</translation>
    </message>
    <message>
        <source>接收方式</source>
        <translation>接收方式</translation>
    </message>
    <message numerus="yes">
        <source>已收到 · %n 项</source>
        <translation>
            <numerusform>已收到 · %n 项</numerusform>
        </translation>
    </message>
    <message>
        <source>本次收到的文件</source>
        <translation>本次收到的文件</translation>
    </message>
    <message>
        <source>在文件夹中显示</source>
        <translation>在文件夹中显示</translation>
    </message>
    <message>
        <source>按回车键或双击打开</source>
        <translation>按回车键或双击打开</translation>
    </message>
    <message>
        <source>无法打开这个文件，它可能已被移动或删除。</source>
        <translation>无法打开这个文件，它可能已被移动或删除。</translation>
    </message>
    <message>
        <source>收到的文字</source>
        <translation>收到的文字</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>文字已复制。</source>
        <translation>文字已复制。</translation>
    </message>
    <message>
        <source>无法在浏览器中打开这个网址。</source>
        <translation>无法在浏览器中打开这个网址。</translation>
    </message>
    <message>
        <source>用手机相机扫描此二维码打开上传页面</source>
        <translation>用手机相机扫描此二维码打开上传页面</translation>
    </message>
    <message>
        <source>用手机相机扫码</source>
        <translation>用手机相机扫码</translation>
    </message>
    <message>
        <source>也可以把地址复制到手机浏览器。
iPhone、平板和电脑浏览器同样可用。</source>
        <translation>也可以把地址复制到手机浏览器。
iPhone、平板和电脑浏览器同样可用。</translation>
    </message>
    <message>
        <source>复制上传地址</source>
        <translation>复制上传地址</translation>
    </message>
    <message>
        <source>上传地址已复制。关闭接收后，这个地址会失效。</source>
        <translation>上传地址已复制。关闭接收后，这个地址会失效。</translation>
    </message>
    <message>
        <source>手机打不开地址？防火墙可能拦截了这个端口，可在终端运行：</source>
        <translation>手机打不开地址？防火墙可能拦截了这个端口，可在终端运行：</translation>
    </message>
    <message>
        <source>复制命令</source>
        <translation>复制命令</translation>
    </message>
    <message>
        <source>命令已复制。Quindle 不会自行更改防火墙。</source>
        <translation>命令已复制。Quindle 不会自行更改防火墙。</translation>
    </message>
    <message>
        <source>接收已关闭。若曾按提示放行端口，不再需要时可运行：</source>
        <translation>接收已关闭。若曾按提示放行端口，不再需要时可运行：</translation>
    </message>
    <message>
        <source>用手机扫码下载</source>
        <translation>用手机扫码下载</translation>
    </message>
    <message>
        <source>手机与这台电脑连接同一 Wi-Fi，用相机扫描二维码，在浏览器中下载文件。</source>
        <translation>手机与这台电脑连接同一 Wi-Fi，用相机扫描二维码，在浏览器中下载文件。</translation>
    </message>
    <message>
        <source>用手机相机扫描此二维码打开下载页面</source>
        <translation>用手机相机扫描此二维码打开下载页面</translation>
    </message>
    <message>
        <source>复制下载地址</source>
        <translation>复制下载地址</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>上传地址</source>
        <translation>上传地址</translation>
    </message>
    <message>
        <source>下载地址</source>
        <translation>下载地址</translation>
    </message>
    <message>
        <source>防火墙命令</source>
        <translation>防火墙命令</translation>
    </message>
    <message>
        <source>正在接收的文件</source>
        <translation>正在接收的文件</translation>
    </message>
    <message>
        <source>发送的项目</source>
        <translation>发送的项目</translation>
    </message>
    <message>
        <source>正在计算大小</source>
        <translation>正在计算大小</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>接收</translation>
    </message>
    <message>
        <source>下载地址已复制。结束发送后，这个地址会失效。</source>
        <translation>下载地址已复制。结束发送后，这个地址会失效。</translation>
    </message>
    <message>
        <source>%1 的进度</source>
        <translation>%1 的进度</translation>
    </message>
    <message>
        <source>、</source>
        <translation>、</translation>
    </message>
    <message numerus="yes">
        <source>已连接：%1 等 %n 台</source>
        <translation>
            <numerusform>已连接：%1 等 %n 台</numerusform>
        </translation>
    </message>
    <message>
        <source>已连接：%1</source>
        <translation>已连接：%1</translation>
    </message>
    <message numerus="yes">
        <source>待发送 · %n 项</source>
        <translation>
            <numerusform>待发送 · %n 项</numerusform>
        </translation>
    </message>
    <message>
        <source>移除 %1</source>
        <translation>移除 %1</translation>
    </message>
    <message>
        <source>复制文字：%1</source>
        <translation>复制文字：%1</translation>
    </message>
    <message>
        <source>在浏览器中打开 %1</source>
        <translation>在浏览器中打开 %1</translation>
    </message>
    <message>
        <source>来自 %1</source>
        <translation>来自 %1</translation>
    </message>
    <message>
        <source>正在接收 %1，来自 %2</source>
        <translation>正在接收 %1，来自 %2</translation>
    </message>
    <message>
        <source>%1，%2，%3 收到，来自 %4</source>
        <translation>%1，%2，%3 收到，来自 %4</translation>
    </message>
    <message>
        <source>在文件夹中显示 %1</source>
        <translation>在文件夹中显示 %1</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>已暂停 %1，来自 %2，手机回到页面后自动继续</source>
        <translation>已暂停 %1，来自 %2，手机回到页面后自动继续</translation>
    </message>
    <message>
        <source>已暂停：%1（已收到 %2），手机回到页面后自动继续</source>
        <translation>已暂停：%1（已收到 %2），手机回到页面后自动继续</translation>
    </message>
    <message>
        <source>继续接收：%1，从 %2 起</source>
        <translation>继续接收：%1，从 %2 起</translation>
    </message>
    <message>
        <source>接收中：%1 · %2% · %3 · %4 · 来自 %5</source>
        <translation>接收中：%1 · %2% · %3 · %4 · 来自 %5</translation>
    </message>
    <message numerus="yes">
        <source>已下载 %n 次</source>
        <translation>
            <numerusform>已下载 %n 次</numerusform>
        </translation>
    </message>
    <message>
        <source>无法打开接收文件夹：</source>
        <translation>无法打开接收文件夹：</translation>
    </message>
    <message>
        <source>无法打开接收文件夹。</source>
        <translation>无法打开接收文件夹。</translation>
    </message>
    <message>
        <source>这台电脑上没有能打开文件夹的文件管理器。</source>
        <translation>这台电脑上没有能打开文件夹的文件管理器。</translation>
    </message>
    <message>
        <source>无法打开 KDE Connect：</source>
        <translation>无法打开 KDE Connect：</translation>
    </message>
    <message>
        <source>没有安装 KDE Connect，可在系统的软件中心安装</source>
        <translation>没有安装 KDE Connect，可在系统的软件中心安装</translation>
    </message>
    <message>
        <source>kdeconnect-app 未能启动</source>
        <translation>kdeconnect-app 未能启动</translation>
    </message>
    <message>
        <source>收到文件或文字时通知</source>
        <translation>收到文件或文字时通知</translation>
    </message>
    <message numerus="yes">
        <source>已收到 %n 个文件</source>
        <translation>
            <numerusform>已收到 %n 个文件</numerusform>
        </translation>
    </message>
    <message>
        <source>已暂停：</source>
        <translation>已暂停：</translation>
    </message>
    <message>
        <source>已收到 %1 / %2，手机回到页面后自动继续</source>
        <translation>已收到 %1 / %2，手机回到页面后自动继续</translation>
    </message>
    <message>
        <source>继续传输</source>
        <translation>继续传输</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>退出</translation>
    </message>
    <message numerus="yes">
        <source>正在接收 %n 个文件</source>
        <translation>
            <numerusform>正在接收 %n 个文件</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件已暂停接收</source>
        <translation>
            <numerusform>%n 个文件已暂停接收</numerusform>
        </translation>
    </message>
    <message>
        <source>正在发送到手机</source>
        <translation>正在发送到手机</translation>
    </message>
    <message>
        <source>%1，退出会中断传输。</source>
        <translation>%1，退出会中断传输。</translation>
    </message>
    <message>
        <source>，</source>
        <translation>，</translation>
    </message>
    <message>
        <source>无法读取：</source>
        <translation>无法读取：</translation>
    </message>
    <message>
        <source>已下载：</source>
        <translation>已下载：</translation>
    </message>
    <message>
        <source>手机已连接：</source>
        <translation>手机已连接：</translation>
    </message>
    <message>
        <source>防火墙可能拦截手机的连接，放行这个端口：</source>
        <translation>防火墙可能拦截手机的连接，放行这个端口：</translation>
    </message>
    <message>
        <source>不再需要时可撤销放行：</source>
        <translation>不再需要时可撤销放行：</translation>
    </message>
    <message>
        <source>用 curl 上传：curl -H &apos;Expect:&apos; -T FILE -X POST &apos;%1upload?name=FILE&apos;</source>
        <translation>用 curl 上传：curl -H &apos;Expect:&apos; -T FILE -X POST &apos;%1upload?name=FILE&apos;</translation>
    </message>
    <message>
        <source>端口 %1 已被占用：请换一个端口，或去掉 --port 由系统选择</source>
        <translation>端口 %1 已被占用：请换一个端口，或去掉 --port 由系统选择</translation>
    </message>
    <message>
        <source>地址 %1 已从本机移除</source>
        <translation>地址 %1 已从本机移除</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>已保存</translation>
    </message>
    <message>
        <source>已保存为 %1，来自 %2</source>
        <translation>已保存为 %1，来自 %2</translation>
    </message>
</context>
<context>
    <name>UploadPage</name>
    <message>
        <source>QUINDLE / 局域网直传</source>
        <translation>QUINDLE / 局域网直传</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Quindle · 发到电脑</source>
        <translation>Quindle · 发到电脑</translation>
    </message>
    <message>
        <source>把照片，传到电脑。</source>
        <translation>把照片，传到电脑。</translation>
    </message>
    <message>
        <source>从相册选好图片，点一下上传。</source>
        <translation>从相册选好图片，点一下上传。</translation>
    </message>
    <message>
        <source>也能发送视频和文档，不用安装 App。</source>
        <translation>也能发送视频和文档，不用安装 App。</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>选择图片</translation>
    </message>
    <message>
        <source>相册图片 · 支持多选</source>
        <translation>相册图片 · 支持多选</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <source>视频、文档等</source>
        <translation>视频、文档等</translation>
    </message>
    <message>
        <source>开始上传</source>
        <translation>开始上传</translation>
    </message>
    <message>
        <source>上传进度</source>
        <translation>上传进度</translation>
    </message>
    <message>
        <source>先选择图片或文件，大小只受电脑磁盘空间限制；锁屏或断网后回到此页会自动继续。</source>
        <translation>先选择图片或文件，大小只受电脑磁盘空间限制；锁屏或断网后回到此页会自动继续。</translation>
    </message>
    <message>
        <source>要发送的文字</source>
        <translation>要发送的文字</translation>
    </message>
    <message>
        <source>输入或粘贴文字、链接</source>
        <translation>输入或粘贴文字、链接</translation>
    </message>
    <message>
        <source>发送文字</source>
        <translation>发送文字</translation>
    </message>
    <message>
        <source>文字直接显示在电脑上，最多 64 KB。</source>
        <translation>文字直接显示在电脑上，最多 64 KB。</translation>
    </message>
    <message>
        <source>保持页面开启，文件保存到电脑的「下载 / Quindle」。</source>
        <translation>保持页面开启，文件保存到电脑的「下载 / Quindle」。</translation>
    </message>
    <message>
        <source>手机与电脑需连接同一 Wi-Fi。链接仅本次接收有效。</source>
        <translation>手机与电脑需连接同一 Wi-Fi。链接仅本次接收有效。</translation>
    </message>
    <message>
        <source>局域网 HTTP 传输不加密，请在可信网络中使用。</source>
        <translation>局域网 HTTP 传输不加密，请在可信网络中使用。</translation>
    </message>
    <message>
        <source>再次上传所选文件</source>
        <translation>再次上传所选文件</translation>
    </message>
    <message>
        <source>已选 {count} 项，点击开始上传</source>
        <translation>已选 {count} 项，点击开始上传</translation>
    </message>
    <message>
        <source>正在上传 {number} / {count}：{name}</source>
        <translation>正在上传 {number} / {count}：{name}</translation>
    </message>
    <message>
        <source>已暂停：{name}（{held} / {size}）</source>
        <translation>已暂停：{name}（{held} / {size}）</translation>
    </message>
    <message>
        <source>已暂停，回到此页后自动继续</source>
        <translation>已暂停，回到此页后自动继续</translation>
    </message>
    <message>
        <source>电脑没有响应，恢复后自动继续</source>
        <translation>电脑没有响应，恢复后自动继续</translation>
    </message>
    <message>
        <source>完成：{successes} 个成功</source>
        <translation>完成：{successes} 个成功</translation>
    </message>
    <message>
        <source>，{failures} 个失败</source>
        <translation>，{failures} 个失败</translation>
    </message>
    <message>
        <source>✓ {text}</source>
        <translation>✓ {text}</translation>
    </message>
    <message>
        <source>✕ {name}：{text}</source>
        <translation>✕ {name}：{text}</translation>
    </message>
    <message>
        <source>服务器返回 {status}</source>
        <translation>服务器返回 {status}</translation>
    </message>
    <message>
        <source>正在发送文字…</source>
        <translation>正在发送文字…</translation>
    </message>
    <message>
        <source>✕ {text}</source>
        <translation>✕ {text}</translation>
    </message>
    <message>
        <source>✕ 网络中断，请检查电脑接收是否仍开启；重试前查看电脑是否已收到</source>
        <translation>✕ 网络中断，请检查电脑接收是否仍开启；重试前查看电脑是否已收到</translation>
    </message>
    <message>
        <source>✕ 发送超时；重试前查看电脑是否已收到</source>
        <translation>✕ 发送超时；重试前查看电脑是否已收到</translation>
    </message>
</context>
<context>
    <name>messages</name>
    <message>
        <source>请求头过大</source>
        <translation>请求头过大</translation>
    </message>
    <message>
        <source>请求格式无效</source>
        <translation>请求格式无效</translation>
    </message>
    <message>
        <source>请求头无效</source>
        <translation>请求头无效</translation>
    </message>
    <message>
        <source>不支持重复请求头</source>
        <translation>不支持重复请求头</translation>
    </message>
    <message>
        <source>不支持此传输方式</source>
        <translation>不支持此传输方式</translation>
    </message>
    <message>
        <source>页面请求不应包含正文</source>
        <translation>页面请求不应包含正文</translation>
    </message>
    <message>
        <source>来源未获允许</source>
        <translation>来源未获允许</translation>
    </message>
    <message>
        <source>接收链接无效或已失效</source>
        <translation>接收链接无效或已失效</translation>
    </message>
    <message>
        <source>没有此接口</source>
        <translation>没有此接口</translation>
    </message>
    <message>
        <source>字节</source>
        <translation>字节</translation>
    </message>
    <message>
        <source>没有此文件</source>
        <translation>没有此文件</translation>
    </message>
    <message>
        <source>请求的范围超出文件大小</source>
        <translation>请求的范围超出文件大小</translation>
    </message>
    <message>
        <source>文件已更改，请重新下载</source>
        <translation>文件已更改，请重新下载</translation>
    </message>
    <message>
        <source>缺少有效文件大小</source>
        <translation>缺少有效文件大小</translation>
    </message>
    <message>
        <source>文件名无效，请更名后重试</source>
        <translation>文件名无效，请更名后重试</translation>
    </message>
    <message>
        <source>文件长度与声明不一致</source>
        <translation>文件长度与声明不一致</translation>
    </message>
    <message>
        <source>无法创建文件，请检查下载文件夹权限或剩余空间</source>
        <translation>无法创建文件，请检查下载文件夹权限或剩余空间</translation>
    </message>
    <message>
        <source>写入失败，请检查磁盘空间与文件夹权限</source>
        <translation>写入失败，请检查磁盘空间与文件夹权限</translation>
    </message>
    <message>
        <source>无法设置文件来源标记，本次接收已取消</source>
        <translation>无法设置文件来源标记，本次接收已取消</translation>
    </message>
    <message>
        <source>磁盘同步失败，本次接收已取消</source>
        <translation>磁盘同步失败，本次接收已取消</translation>
    </message>
    <message>
        <source>关闭文件失败，本次接收已取消</source>
        <translation>关闭文件失败，本次接收已取消</translation>
    </message>
    <message>
        <source>无法保存文件，请检查磁盘格式和文件夹权限</source>
        <translation>无法保存文件，请检查磁盘格式和文件夹权限</translation>
    </message>
    <message>
        <source>同名文件过多，请更名后重试</source>
        <translation>同名文件过多，请更名后重试</translation>
    </message>
    <message>
        <source>缺少有效文字长度</source>
        <translation>缺少有效文字长度</translation>
    </message>
    <message>
        <source>文字为空，请输入后再发送</source>
        <translation>文字为空，请输入后再发送</translation>
    </message>
    <message>
        <source>文字不能超过 64 KB</source>
        <translation>文字不能超过 64 KB</translation>
    </message>
    <message>
        <source>文字编码无效，请使用 UTF-8</source>
        <translation>文字编码无效，请使用 UTF-8</translation>
    </message>
    <message>
        <source>电脑已收到文字</source>
        <translation>电脑已收到文字</translation>
    </message>
    <message>
        <source>续传参数无效</source>
        <translation>续传参数无效</translation>
    </message>
    <message>
        <source>上传编号无效</source>
        <translation>上传编号无效</translation>
    </message>
    <message>
        <source>电脑上没有这个上传，请从头上传</source>
        <translation>电脑上没有这个上传，请从头上传</translation>
    </message>
    <message>
        <source>这个上传编号属于另一个文件</source>
        <translation>这个上传编号属于另一个文件</translation>
    </message>
    <message>
        <source>续传位置与电脑已收到的不一致</source>
        <translation>续传位置与电脑已收到的不一致</translation>
    </message>
    <message>
        <source>已收到这一段</source>
        <translation>已收到这一段</translation>
    </message>
    <message>
        <source>电脑已收到这个文件的一部分</source>
        <translation>电脑已收到这个文件的一部分</translation>
    </message>
    <message>
        <source>电脑已收到整个文件，正在保存</source>
        <translation>电脑已收到整个文件，正在保存</translation>
    </message>
    <message>
        <source>已取消上传</source>
        <translation>已取消上传</translation>
    </message>
    <message>
        <source>未完成的上传过多，请先等其他文件传完</source>
        <translation>未完成的上传过多，请先等其他文件传完</translation>
    </message>
    <message>
        <source>未完成的上传合计不能超过 256 GB</source>
        <translation>未完成的上传合计不能超过 256 GB</translation>
    </message>
    <message>
        <source>电脑磁盘空间不足，无法为这个文件预留空间</source>
        <translation>电脑磁盘空间不足，无法为这个文件预留空间</translation>
    </message>
    <message>
        <source>单个文件不能超过 %1</source>
        <translation>单个文件不能超过 %1</translation>
    </message>
    <message>
        <source>已保存：%1</source>
        <translation>已保存：%1</translation>
    </message>
    <message>
        <source>电脑磁盘空间不足：需要 %1，剩余 %2</source>
        <translation>电脑磁盘空间不足：需要 %1，剩余 %2</translation>
    </message>
    <message>
        <source>电脑磁盘存不下这么大的单个文件：文件 %1，这个磁盘最多 %2</source>
        <translation>电脑磁盘存不下这么大的单个文件：文件 %1，这个磁盘最多 %2</translation>
    </message>
</context>
</TS>
