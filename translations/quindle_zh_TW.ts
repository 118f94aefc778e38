<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>DownloadPage</name>
    <message>
        <source>Quindle · 发到手机</source>
        <translation>Quindle · 傳到手機</translation>
    </message>
    <message>
        <source>把文件，存到手机。</source>
        <translation>把檔案，存到手機。</translation>
    </message>
    <message>
        <source>点文件名即可下载。iPhone 下载的文件在「文件」App 的「下载」中。</source>
        <translation>點檔名即可下載。iPhone 下載的檔案在「檔案」App 的「下載」中。</translation>
    </message>
    <message>
        <source>链接仅本次发送有效。局域网 HTTP 传输不加密，请在可信网络中使用。</source>
        <translation>連結僅本次傳送有效。區域網路 HTTP 傳輸不加密，請在可信任的網路中使用。</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>存为 %1</source>
        <translation>存為 %1</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>下載</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>已複製</translation>
    </message>
    <message>
        <source>无法自动复制：请长按上面的文字，全选后拷贝</source>
        <translation>無法自動複製：請長按上面的文字，全選後複製</translation>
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
        <translation>選擇檔案後，用手機掃碼下載。</translation>
    </message>
    <message>
        <source>已清空待发送列表。</source>
        <translation>已清空待傳送清單。</translation>
    </message>
    <message>
        <source>文件已移动或无法读取，请移除后重新添加。</source>
        <translation>檔案已移動或無法讀取，請移除後重新加入。</translation>
    </message>
    <message>
        <source>暂时无法发送到手机。请连接 Wi-Fi，并确认文件仍可读取。</source>
        <translation>暫時無法傳送到手機。請連上 Wi-Fi，並確認檔案仍可讀取。</translation>
    </message>
    <message>
        <source>在发送窗口中用手机扫码下载；可随时取消。</source>
        <translation>在傳送視窗中用手機掃碼下載；可隨時取消。</translation>
    </message>
    <message>
        <source>发送窗口已关闭，是否收到请以手机为准。</source>
        <translation>傳送視窗已關閉，是否收到請以手機為準。</translation>
    </message>
    <message>
        <source>已取消发送，文件仍保留在列表中。</source>
        <translation>已取消傳送，檔案仍保留在清單中。</translation>
    </message>
    <message>
        <source>发送未完成：</source>
        <translation>傳送未完成：</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>加入</translation>
    </message>
    <message>
        <source>剪贴板里没有文字或文件。</source>
        <translation>剪貼簿裡沒有文字或檔案。</translation>
    </message>
    <message>
        <source>文字超过 64 KB，请存为文件后发送。</source>
        <translation>文字超過 64 KB，請存成檔案後傳送。</translation>
    </message>
    <message>
        <source>文字为空，没有可发送的内容。</source>
        <translation>文字為空，沒有可傳送的內容。</translation>
    </message>
    <message>
        <source>文字不是有效的 UTF-8，无法发送。</source>
        <translation>文字不是有效的 UTF-8，無法傳送。</translation>
    </message>
    <message numerus="yes">
        <source>已选择 %n 个项目，准备发送。</source>
        <translation>
            <numerusform>已選擇 %n 個項目，準備傳送。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %n 个项目无法读取，请重新选择。</source>
        <translation>
            <numerusform>有 %n 個項目無法讀取，請重新選擇。</numerusform>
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
        <translation>在這台電腦與附近的手機之間傳檔案。</translation>
    </message>
    <message>
        <source>命令（各自用 --help 列出选项）：</source>
        <translation>指令（各自用 --help 列出選項）：</translation>
    </message>
    <message>
        <source>不开窗口，接收手机浏览器传来的文件。</source>
        <translation>不開視窗，接收手機瀏覽器傳來的檔案。</translation>
    </message>
    <message>
        <source>不开窗口，把文件发送到手机浏览器。</source>
        <translation>不開視窗，把檔案傳送到手機瀏覽器。</translation>
    </message>
    <message>
        <source>打开窗口，给出的文件加入待发送列表。</source>
        <translation>開啟視窗，給出的檔案加入待傳送清單。</translation>
    </message>
    <message>
        <source>收到的文件保存到 DIR，而不是下载文件夹中的 Quindle 文件夹。</source>
        <translation>收到的檔案儲存到 DIR，而不是下載資料夾中的 Quindle 資料夾。</translation>
    </message>
    <message>
        <source>使用这台电脑的这个地址，而不是自动找到的第一个。</source>
        <translation>使用這台電腦的這個位址，而不是自動找到的第一個。</translation>
    </message>
    <message>
        <source>使用这个端口（默认为 0，由系统选择）。</source>
        <translation>使用這個連接埠（預設為 0，由系統選擇）。</translation>
    </message>
    <message>
        <source>同时发送这段文字（- 表示从标准输入读取）。</source>
        <translation>同時傳送這段文字（- 表示從標準輸入讀取）。</translation>
    </message>
    <message>
        <source>要发送的文件；文件夹以 zip 压缩包发送。</source>
        <translation>要傳送的檔案；資料夾以 zip 壓縮檔傳送。</translation>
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
        <translation>開啟後，用手機瀏覽器掃碼傳檔案</translation>
    </message>
    <message>
        <source>未找到局域网 IPv4，请连接 Wi-Fi 后重试</source>
        <translation>找不到區域網路 IPv4 位址，請連上 Wi-Fi 後重試</translation>
    </message>
    <message>
        <source>无法开启接收：</source>
        <translation>無法開啟接收：</translation>
    </message>
    <message>
        <source>等待手机传入 · 文件保存在下载文件夹</source>
        <translation>等待手機傳入 · 檔案儲存在下載資料夾</translation>
    </message>
    <message>
        <source>网络暂不可用：</source>
        <translation>網路暫時無法使用：</translation>
    </message>
    <message>
        <source>接收服务失败：</source>
        <translation>接收服務失敗：</translation>
    </message>
    <message>
        <source>接收已关闭，原二维码已失效</source>
        <translation>接收已關閉，原 QR 碼已失效</translation>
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
        <translation>接收資料夾所在的磁碟為唯讀，手機傳來的檔案無法儲存</translation>
    </message>
    <message>
        <source>接收文件夹所在的磁盘已满，请先腾出空间再让手机传文件</source>
        <translation>接收資料夾所在的磁碟已滿，請先騰出空間再讓手機傳檔案</translation>
    </message>
    <message>
        <source>Quindle</source>
        <translation>Quindle</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>添加文件…</source>
        <translation>加入檔案…</translation>
    </message>
    <message>
        <source>添加文件夹…</source>
        <translation>加入資料夾…</translation>
    </message>
    <message>
        <source>文件，就在设备之间。</source>
        <translation>檔案，就在裝置之間。</translation>
    </message>
    <message>
        <source>局域网接收中</source>
        <translation>區域網路接收中</translation>
    </message>
    <message>
        <source>传输方向</source>
        <translation>傳輸方向</translation>
    </message>
    <message>
        <source>发送到手机</source>
        <translation>傳送到手機</translation>
    </message>
    <message>
        <source>接收文件 · iPhone / 安卓</source>
        <translation>接收檔案 · iPhone / Android</translation>
    </message>
    <message>
        <source>手机与电脑连同一局域网，扫码即传</source>
        <translation>手機與電腦連上同一個區域網路，掃碼即傳</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>拖入文件，送到手机</source>
        <translation>拖入檔案，傳到手機</translation>
    </message>
    <message>
        <source>照片、视频、文档，也可以一次选择多个文件。</source>
        <translation>照片、影片、文件，也可以一次選擇多個檔案。</translation>
    </message>
    <message>
        <source>选择文件…</source>
        <translation>選擇檔案…</translation>
    </message>
    <message>
        <source>粘贴文字</source>
        <translation>貼上文字</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>发送到手机…</source>
        <translation>傳送到手機…</translation>
    </message>
    <message>
        <source>手机打不开下载页？让手机与电脑连同一 Wi-Fi，并允许防火墙接受局域网连接。</source>
        <translation>手機打不開下載頁面？讓手機與電腦連上同一個 Wi-Fi，並允許防火牆接受區域網路連線。</translation>
    </message>
    <message>
        <source>用 KDE Connect 接收</source>
        <translation>用 KDE Connect 接收</translation>
    </message>
    <message>
        <source>在手机的 KDE Connect 中选择这台电脑，分享文件。
接收确认和文件保存由 KDE Connect 处理。</source>
        <translation>在手機的 KDE Connect 中選擇這台電腦，分享檔案。
接收確認和檔案儲存由 KDE Connect 處理。</translation>
    </message>
    <message>
        <source>打开 KDE Connect</source>
        <translation>開啟 KDE Connect</translation>
    </message>
    <message>
        <source>手机传到电脑</source>
        <translation>手機傳到電腦</translation>
    </message>
    <message>
        <source>连同一 Wi-Fi · 扫码 · 浏览器选择文件上传</source>
        <translation>連上同一個 Wi-Fi · 掃碼 · 在瀏覽器選擇檔案上傳</translation>
    </message>
    <message>
        <source>关闭接收</source>
        <translation>關閉接收</translation>
    </message>
    <message>
        <source>开启局域网接收</source>
        <translation>開啟區域網路接收</translation>
    </message>
    <message>
        <source>仅在可信局域网开启。持有二维码的人可上传；传输使用局域网 HTTP，不经云端。网页上传的文件大小只受磁盘空间限制；curl 单次上传最多 %1，需去掉 Expect 请求头：curl -H &apos;Expect:&apos; -T 文件 -X POST &apos;地址upload?name=文件名&apos;。关闭窗口会退出并停止接收。</source>
        <translation>僅在可信任的區域網路開啟。持有 QR 碼的人都能上傳；傳輸使用區域網路 HTTP，不經過雲端。網頁上傳的檔案大小只受磁碟空間限制；curl 單次上傳最多 %1，且需去掉 Expect 請求標頭：curl -H &apos;Expect:&apos; -T 檔案 -X POST &apos;網址upload?name=檔名&apos;。關閉視窗會結束程式並停止接收。</translation>
    </message>
    <message>
        <source>保存到 下载 / Quindle</source>
        <translation>儲存到 下載 / Quindle</translation>
    </message>
    <message>
        <source>打开接收文件夹</source>
        <translation>開啟接收資料夾</translation>
    </message>
    <message>
        <source>换地址</source>
        <translation>換位址</translation>
    </message>
    <message>
        <source>选择这台电脑的其他网络地址</source>
        <translation>選擇這台電腦的其他網路位址</translation>
    </message>
    <message>
        <source>接收方式</source>
        <translation>接收方式</translation>
    </message>
    <message numerus="yes">
        <source>已收到 · %n 项</source>
        <translation>
            <numerusform>已收到 · %n 項</numerusform>
        </translation>
    </message>
    <message>
        <source>本次收到的文件</source>
        <translation>本次收到的檔案</translation>
    </message>
    <message>
        <source>在文件夹中显示</source>
        <translation>在資料夾中顯示</translation>
    </message>
    <message>
        <source>按回车键或双击打开</source>
        <translation>按 Enter 鍵或按兩下開啟</translation>
    </message>
    <message>
        <source>无法打开这个文件，它可能已被移动或删除。</source>
        <translation>無法開啟這個檔案，它可能已被移動或刪除。</translation>
    </message>
    <message>
        <source>收到的文字</source>
        <translation>收到的文字</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>文字已复制。</source>
        <translation>文字已複製。</translation>
    </message>
    <message>
        <source>无法在浏览器中打开这个网址。</source>
        <translation>無法在瀏覽器中開啟這個網址。</translation>
    </message>
    <message>
        <source>用手机相机扫描此二维码打开上传页面</source>
        <translation>用手機相機掃描這個 QR 碼，開啟上傳頁面</translation>
    </message>
    <message>
        <source>用手机相机扫码</source>
        <translation>用手機相機掃碼</translation>
    </message>
    <message>
        <source>也可以把地址复制到手机浏览器。
iPhone、平板和电脑浏览器同样可用。</source>
        <translation>也可以把網址複製到手機瀏覽器。
iPhone、平板和電腦瀏覽器同樣可用。</translation>
    </message>
    <message>
        <source>复制上传地址</source>
        <translation>複製上傳網址</translation>
    </message>
    <message>
        <source>上传地址已复制。关闭接收后，这个地址会失效。</source>
        <translation>上傳網址已複製。關閉接收後，這個網址會失效。</translation>
    </message>
    <message>
        <source>手机打不开地址？防火墙可能拦截了这个端口，可在终端运行：</source>
        <translation>手機打不開網址？防火牆可能封鎖了這個連接埠，可在終端機執行：</translation>
    </message>
    <message>
        <source>复制命令</source>
        <translation>複製指令</translation>
    </message>
    <message>
        <source>命令已复制。Quindle 不会自行更改防火墙。</source>
        <translation>指令已複製。Quindle 不會自行更改防火牆。</translation>
    </message>
    <message>
        <source>接收已关闭。若曾按提示放行端口，不再需要时可运行：</source>
        <translation>接收已關閉。若曾依提示開放連接埠，不再需要時可執行：</translation>
    </message>
    <message>
        <source>用手机扫码下载</source>
        <translation>用手機掃碼下載</translation>
    </message>
    <message>
        <source>手机与这台电脑连接同一 Wi-Fi，用相机扫描二维码，在浏览器中下载文件。</source>
        <translation>手機與這台電腦連上同一個 Wi-Fi，用相機掃描 QR 碼，在瀏覽器中下載檔案。</translation>
    </message>
    <message>
        <source>用手机相机扫描此二维码打开下载页面</source>
        <translation>用手機相機掃描這個 QR 碼，開啟下載頁面</translation>
    </message>
    <message>
        <source>复制下载地址</source>
        <translation>複製下載網址</translation>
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
        <translation>上傳網址</translation>
    </message>
    <message>
        <source>下载地址</source>
        <translation>下載網址</translation>
    </message>
    <message>
        <source>防火墙命令</source>
        <translation>防火牆指令</translation>
    </message>
    <message>
        <source>正在接收的文件</source>
        <translation>正在接收的檔案</translation>
    </message>
    <message>
        <source>发送的项目</source>
        <translation>傳送的項目</translation>
    </message>
    <message>
        <source>正在计算大小</source>
        <translation>正在計算大小</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>接收</translation>
    </message>
    <message>
        <source>下载地址已复制。结束发送后，这个地址会失效。</source>
        <translation>下載網址已複製。結束傳送後，這個網址會失效。</translation>
    </message>
    <message>
        <source>%1 的进度</source>
        <translation>%1 的進度</translation>
    </message>
    <message>
        <source>、</source>
        <translation>、</translation>
    </message>
    <message numerus="yes">
        <source>已连接：%1 等 %n 台</source>
        <translation>
            <numerusform>已連線：%1 等 %n 台</numerusform>
        </translation>
    </message>
    <message>
        <source>已连接：%1</source>
        <translation>已連線：%1</translation>
    </message>
    <message numerus="yes">
        <source>待发送 · %n 项</source>
        <translation>
            <numerusform>待傳送 · %n 項</numerusform>
        </translation>
    </message>
    <message>
        <source>移除 %1</source>
        <translation>移除 %1</translation>
    </message>
    <message>
        <source>复制文字：%1</source>
        <translation>複製文字：%1</translation>
    </message>
    <message>
        <source>在浏览器中打开 %1</source>
        <translation>在瀏覽器中開啟 %1</translation>
    </message>
    <message>
        <source>来自 %1</source>
        <translation>來自 %1</translation>
    </message>
    <message>
        <source>正在接收 %1，来自 %2</source>
        <translation>正在接收 %1，來自 %2</translation>
    </message>
    <message>
        <source>%1，%2，%3 收到，来自 %4</source>
        <translation>%1，%2，%3 收到，來自 %4</translation>
    </message>
    <message>
        <source>在文件夹中显示 %1</source>
        <translation>在資料夾中顯示 %1</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>已暫停</translation>
    </message>
    <message>
        <source>已暂停 %1，来自 %2，手机回到页面后自动继续</source>
        <translation>已暫停 %1，來自 %2，手機回到頁面後會自動繼續</translation>
    </message>
    <message>
        <source>已暂停：%1（已收到 %2），手机回到页面后自动继续</source>
        <translation>已暫停：%1（已收到 %2），手機回到頁面後自動繼續</translation>
    </message>
    <message>
        <source>继续接收：%1，从 %2 起</source>
        <translation>繼續接收：%1，從 %2 起</translation>
    </message>
    <message>
        <source>接收中：%1 · %2% · %3 · %4 · 来自 %5</source>
        <translation>接收中：%1 · %2% · %3 · %4 · 來自 %5</translation>
    </message>
    <message numerus="yes">
        <source>已下载 %n 次</source>
        <translation>
            <numerusform>已下載 %n 次</numerusform>
        </translation>
    </message>
    <message>
        <source>无法打开接收文件夹：</source>
        <translation>無法開啟接收資料夾：</translation>
    </message>
    <message>
        <source>无法打开接收文件夹。</source>
        <translation>無法開啟接收資料夾。</translation>
    </message>
    <message>
        <source>这台电脑上没有能打开文件夹的文件管理器。</source>
        <translation>這台電腦上沒有能開啟資料夾的檔案管理員。</translation>
    </message>
    <message>
        <source>无法打开 KDE Connect：</source>
        <translation>無法開啟 KDE Connect：</translation>
    </message>
    <message>
        <source>没有安装 KDE Connect，可在系统的软件中心安装</source>
        <translation>尚未安裝 KDE Connect，可在系統的軟體中心安裝</translation>
    </message>
    <message>
        <source>kdeconnect-app 未能启动</source>
        <translation>kdeconnect-app 無法啟動</translation>
    </message>
    <message>
        <source>收到文件或文字时通知</source>
        <translation>收到檔案或文字時通知</translation>
    </message>
    <message numerus="yes">
        <source>已收到 %n 个文件</source>
        <translation>
            <numerusform>已收到 %n 個檔案</numerusform>
        </translation>
    </message>
    <message>
        <source>已暂停：</source>
        <translation>已暫停：</translation>
    </message>
    <message>
        <source>已收到 %1 / %2，手机回到页面后自动继续</source>
        <translation>已收到 %1 / %2，手機回到頁面後會自動繼續</translation>
    </message>
    <message>
        <source>继续传输</source>
        <translation>繼續傳輸</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>結束</translation>
    </message>
    <message numerus="yes">
        <source>正在接收 %n 个文件</source>
        <translation>
            <numerusform>正在接收 %n 個檔案</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件已暂停接收</source>
        <translation>
            <numerusform>%n 個檔案已暫停接收</numerusform>
        </translation>
    </message>
    <message>
        <source>正在发送到手机</source>
        <translation>正在傳送到手機</translation>
    </message>
    <message>
        <source>%1，退出会中断传输。</source>
        <translation>%1，結束程式會中斷傳輸。</translation>
    </message>
    <message>
        <source>，</source>
        <translation>，</translation>
    </message>
    <message>
        <source>无法读取：</source>
        <translation>無法讀取：</translation>
    </message>
    <message>
        <source>已下载：</source>
        <translation>已下載：</translation>
    </message>
    <message>
        <source>手机已连接：</source>
        <translation>手機已連線：</translation>
    </message>
    <message>
        <source>防火墙可能拦截手机的连接，放行这个端口：</source>
        <translation>防火牆可能封鎖手機的連線，請開放這個連接埠：</translation>
    </message>
    <message>
        <source>不再需要时可撤销放行：</source>
        <translation>不再需要時可撤銷開放：</translation>
    </message>
    <message>
        <source>用 curl 上传：curl -H &apos;Expect:&apos; -T FILE -X POST &apos;%1upload?name=FILE&apos;</source>
        <translation>用 curl 上傳：curl -H &apos;Expect:&apos; -T FILE -X POST &apos;%1upload?name=FILE&apos;</translation>
    </message>
    <message>
        <source>端口 %1 已被占用：请换一个端口，或去掉 --port 由系统选择</source>
        <translation>連接埠 %1 已被佔用：請換一個連接埠，或去掉 --port 讓系統選擇</translation>
    </message>
    <message>
        <source>地址 %1 已从本机移除</source>
        <translation>位址 %1 已從這台電腦移除</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>已儲存</translation>
    </message>
    <message>
        <source>已保存为 %1，来自 %2</source>
        <translation>已儲存為 %1，來自 %2</translation>
    </message>
</context>
<context>
    <name>UploadPage</name>
    <message>
        <source>QUINDLE / 局域网直传</source>
        <translation>QUINDLE / 區域網路直傳</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Quindle · 发到电脑</source>
        <translation>Quindle · 傳到電腦</translation>
    </message>
    <message>
        <source>把照片，传到电脑。</source>
        <translation>把照片，傳到電腦。</translation>
    </message>
    <message>
        <source>从相册选好图片，点一下上传。</source>
        <translation>從相簿選好圖片，點一下上傳。</translation>
    </message>
    <message>
        <source>也能发送视频和文档，不用安装 App。</source>
        <translation>也能傳送影片和文件，不用安裝 App。</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>選擇圖片</translation>
    </message>
    <message>
        <source>相册图片 · 支持多选</source>
        <translation>相簿圖片 · 可多選</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>選擇檔案</translation>
    </message>
    <message>
        <source>视频、文档等</source>
        <translation>影片、文件等</translation>
    </message>
    <message>
        <source>开始上传</source>
        <translation>開始上傳</translation>
    </message>
    <message>
        <source>上传进度</source>
        <translation>上傳進度</translation>
    </message>
    <message>
        <source>先选择图片或文件，大小只受电脑磁盘空间限制；锁屏或断网后回到此页会自动继续。</source>
        <translation>先選擇圖片或檔案，大小只受電腦磁碟空間限制；鎖定螢幕或斷線後回到此頁會自動繼續。</translation>
    </message>
    <message>
        <source>要发送的文字</source>
        <translation>要傳送的文字</translation>
    </message>
    <message>
        <source>输入或粘贴文字、链接</source>
        <translation>輸入或貼上文字、連結</translation>
    </message>
    <message>
        <source>发送文字</source>
        <translation>傳送文字</translation>
    </message>
    <message>
        <source>文字直接显示在电脑上，最多 64 KB。</source>
        <translation>文字會直接顯示在電腦上，最多 64 KB。</translation>
    </message>
    <message>
        <source>保持页面开启，文件保存到电脑的「下载 / Quindle」。</source>
        <translation>保持頁面開啟，檔案會儲存到電腦的「下載 / Quindle」。</translation>
    </message>
    <message>
        <source>手机与电脑需连接同一 Wi-Fi。链接仅本次接收有效。</source>
        <translation>手機與電腦需連上同一個 Wi-Fi。連結僅本次接收有效。</translation>
    </message>
    <message>
        <source>局域网 HTTP 传输不加密，请在可信网络中使用。</source>
        <translation>區域網路 HTTP 傳輸不加密，請在可信任的網路中使用。</translation>
    </message>
    <message>
        <source>再次上传所选文件</source>
        <translation>再次上傳所選檔案</translation>
    </message>
    <message>
        <source>已选 {count} 项，点击开始上传</source>
        <translation>已選 {count} 項，點一下開始上傳</translation>
    </message>
    <message>
        <source>正在上传 {number} / {count}：{name}</source>
        <translation>正在上傳 {number} / {count}：{name}</translation>
    </message>
    <message>
        <source>已暂停：{name}（{held} / {size}）</source>
        <translation>已暫停：{name}（{held} / {size}）</translation>
    </message>
    <message>
        <source>已暂停，回到此页后自动继续</source>
        <translation>已暫停，回到此頁後自動繼續</translation>
    </message>
    <message>
        <source>电脑没有响应，恢复后自动继续</source>
        <translation>電腦沒有回應，恢復後自動繼續</translation>
    </message>
    <message>
        <source>完成：{successes} 个成功</source>
        <translation>完成：{successes} 個成功</translation>
    </message>
    <message>
        <source>，{failures} 个失败</source>
        <translation>，{failures} 個失敗</translation>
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
        <translation>伺服器回傳 {status}</translation>
    </message>
    <message>
        <source>正在发送文字…</source>
        <translation>正在傳送文字…</translation>
    </message>
    <message>
        <source>✕ {text}</source>
        <translation>✕ {text}</translation>
    </message>
    <message>
        <source>✕ 网络中断，请检查电脑接收是否仍开启；重试前查看电脑是否已收到</source>
        <translation>✕ 網路中斷，請檢查電腦是否仍在接收；重試前請先查看電腦是否已收到</translation>
    </message>
    <message>
        <source>✕ 发送超时；重试前查看电脑是否已收到</source>
        <translation>✕ 傳送逾時；重試前請先查看電腦是否已收到</translation>
    </message>
</context>
<context>
    <name>messages</name>
    <message>
        <source>请求头过大</source>
        <translation>請求標頭過大</translation>
    </message>
    <message>
        <source>请求格式无效</source>
        <translation>請求格式無效</translation>
    </message>
    <message>
        <source>请求头无效</source>
        <translation>請求標頭無效</translation>
    </message>
    <message>
        <source>不支持重复请求头</source>
        <translation>不支援重複的請求標頭</translation>
    </message>
    <message>
        <source>不支持此传输方式</source>
        <translation>不支援此傳輸方式</translation>
    </message>
    <message>
        <source>页面请求不应包含正文</source>
        <translation>頁面請求不應包含內文</translation>
    </message>
    <message>
        <source>来源未获允许</source>
        <translation>來源未獲允許</translation>
    </message>
    <message>
        <source>接收链接无效或已失效</source>
        <translation>接收連結無效或已失效</translation>
    </message>
    <message>
        <source>没有此接口</source>
        <translation>沒有此介面</translation>
    </message>
    <message>
        <source>字节</source>
        <translation>位元組</translation>
    </message>
    <message>
        <source>没有此文件</source>
        <translation>沒有此檔案</translation>
    </message>
    <message>
        <source>请求的范围超出文件大小</source>
        <translation>請求的範圍超出檔案大小</translation>
    </message>
    <message>
        <source>文件已更改，请重新下载</source>
        <translation>檔案已變更，請重新下載</translation>
    </message>
    <message>
        <source>缺少有效文件大小</source>
        <translation>缺少有效的檔案大小</translation>
    </message>
    <message>
        <source>文件名无效，请更名后重试</source>
        <translation>檔名無效，請更名後重試</translation>
    </message>
    <message>
        <source>文件长度与声明不一致</source>
        <translation>檔案長度與宣告的大小不一致</translation>
    </message>
    <message>
        <source>无法创建文件，请检查下载文件夹权限或剩余空间</source>
        <translation>無法建立檔案，請檢查下載資料夾的權限或剩餘空間</translation>
    </message>
    <message>
        <source>写入失败，请检查磁盘空间与文件夹权限</source>
        <translation>寫入失敗，請檢查磁碟空間與資料夾權限</translation>
    </message>
    <message>
        <source>无法设置文件来源标记，本次接收已取消</source>
        <translation>無法設定檔案來源標記，本次接收已取消</translation>
    </message>
    <message>
        <source>磁盘同步失败，本次接收已取消</source>
        <translation>磁碟同步失敗，本次接收已取消</translation>
    </message>
    <message>
        <source>关闭文件失败，本次接收已取消</source>
        <translation>關閉檔案失敗，本次接收已取消</translation>
    </message>
    <message>
        <source>无法保存文件，请检查磁盘格式和文件夹权限</source>
        <translation>無法儲存檔案，請檢查磁碟格式和資料夾權限</translation>
    </message>
    <message>
        <source>同名文件过多，请更名后重试</source>
        <translation>同名檔案過多，請更名後重試</translation>
    </message>
    <message>
        <source>缺少有效文字长度</source>
        <translation>缺少有效的文字長度</translation>
    </message>
    <message>
        <source>文字为空，请输入后再发送</source>
        <translation>文字為空，請輸入後再傳送</translation>
    </message>
    <message>
        <source>文字不能超过 64 KB</source>
        <translation>文字不能超過 64 KB</translation>
    </message>
    <message>
        <source>文字编码无效，请使用 UTF-8</source>
        <translation>文字編碼無效，請使用 UTF-8</translation>
    </message>
    <message>
        <source>电脑已收到文字</source>
        <translation>電腦已收到文字</translation>
    </message>
    <message>
        <source>续传参数无效</source>
        <translation>續傳參數無效</translation>
    </message>
    <message>
        <source>上传编号无效</source>
        <translation>上傳編號無效</translation>
    </message>
    <message>
        <source>电脑上没有这个上传，请从头上传</source>
        <translation>電腦上沒有這個上傳，請從頭上傳</translation>
    </message>
    <message>
        <source>这个上传编号属于另一个文件</source>
        <translation>這個上傳編號屬於另一個檔案</translation>
    </message>
    <message>
        <source>续传位置与电脑已收到的不一致</source>
        <translation>續傳位置與電腦已收到的不一致</translation>
    </message>
    <message>
        <source>已收到这一段</source>
        <translation>已收到這一段</translation>
    </message>
    <message>
        <source>电脑已收到这个文件的一部分</source>
        <translation>電腦已收到這個檔案的一部分</translation>
    </message>
    <message>
        <source>电脑已收到整个文件，正在保存</source>
        <translation>電腦已收到整個檔案，正在儲存</translation>
    </message>
    <message>
        <source>已取消上传</source>
        <translation>已取消上傳</translation>
    </message>
    <message>
        <source>未完成的上传过多，请先等其他文件传完</source>
        <translation>未完成的上傳過多，請先等其他檔案傳完</translation>
    </message>
    <message>
        <source>未完成的上传合计不能超过 256 GB</source>
        <translation>未完成的上傳合計不能超過 256 GB</translation>
    </message>
    <message>
        <source>电脑磁盘空间不足，无法为这个文件预留空间</source>
        <translation>電腦磁碟空間不足，無法為這個檔案預留空間</translation>
    </message>
    <message>
        <source>单个文件不能超过 %1</source>
        <translation>單一檔案不能超過 %1</translation>
    </message>
    <message>
        <source>已保存：%1</source>
        <translation>已儲存：%1</translation>
    </message>
    <message>
        <source>电脑磁盘空间不足：需要 %1，剩余 %2</source>
        <translation>電腦磁碟空間不足：需要 %1，剩餘 %2</translation>
    </message>
    <message>
        <source>电脑磁盘存不下这么大的单个文件：文件 %1，这个磁盘最多 %2</source>
        <translation>電腦磁碟存不下這麼大的單一檔案：檔案 %1，這個磁碟最多 %2</translation>
    </message>
</context>
</TS>
