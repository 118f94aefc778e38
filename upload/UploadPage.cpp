#include "upload/UploadPage.h"

#include "http/Page.h"

namespace quindle {

namespace {

// No icon link: the policy blocks every image source, so the browser's own
// favicon request (refused by the server) is quieter than a blocked icon.
constexpr std::string_view title = "Quindle · 发到电脑";

constexpr std::string_view style = R"html(.card{margin-top:24px;padding:22px;background:#fff;border:1px solid #dedfea;border-radius:24px}
.choices{display:grid;grid-template-columns:repeat(2,minmax(0,1fr));gap:12px}
button{cursor:pointer;padding:16px 10px;border:1px solid transparent;border-radius:14px;font-weight:600;font-size:16px;font-family:system-ui}
.pick{background:#f0f0fc;color:#3d3eb0;border-color:#ddddf2;min-height:82px}
.pick span{display:block;font-size:12px;font-weight:400;margin-top:7px;color:#62647a}
#upload{width:100%;margin-top:22px;background:#4a4cc7;color:#fff}
button:disabled{opacity:.45;cursor:default}
button:focus-visible{outline:3px solid #8587e7;outline-offset:3px}
progress{width:100%;height:10px;margin-top:22px;accent-color:#4a4cc7}
#status,#textStatus{white-space:pre-wrap;word-break:break-word;font-size:14px}
textarea{display:block;width:100%;min-height:96px;padding:12px 14px;border:1px solid #ddddf2;border-radius:14px;background:#f9f9fe;color:#24243b;font:16px/1.5 system-ui;resize:vertical}
textarea:focus-visible{outline:3px solid #8587e7;outline-offset:2px}
#sendText{width:100%;margin-top:12px;background:#4a4cc7;color:#fff}
)html";

constexpr std::string_view body = R"html(<h1>把照片，传到电脑。</h1>
<p>从相册选好图片，点一下上传。<br>也能发送视频和文档，不用安装 App。</p>
<div class="card">
<div class="choices">
<button id="pickPhotos" class="pick" type="button">选择图片<span>相册图片 · 支持多选</span></button>
<button id="pickFiles" class="pick" type="button">选择文件<span>视频、文档等</span></button>
</div>
<input id="photos" type="file" accept="image/*" multiple hidden>
<input id="files" type="file" multiple hidden>
<button id="upload" disabled>开始上传</button>
<progress id="progress" max="100" value="0" aria-label="上传进度"></progress>
<p id="status" role="status" aria-live="polite">先选择图片或文件，每个最多 2 GB。</p>
</div>
<div class="card">
<textarea id="text" aria-label="要发送的文字" placeholder="输入或粘贴文字、链接"></textarea>
<button id="sendText" type="button" disabled>发送文字</button>
<p id="textStatus" role="status" aria-live="polite">文字直接显示在电脑上，最多 64 KB。</p>
</div>
<footer>保持页面开启，文件保存到电脑的「下载 / Quindle」。<br>手机与电脑需连接同一 Wi-Fi。链接仅本次接收有效。<br>局域网 HTTP 传输不加密，请在可信网络中使用。</footer>
</main>
<script>
(() => {
  "use strict";
  const limit = 2147483648;
  const timeout = 1800000;
  const byId = (id) => document.getElementById(id);
  const photos = byId("photos");
  const files = byId("files");
  const pickPhotos = byId("pickPhotos");
  const pickFiles = byId("pickFiles");
  const upload = byId("upload");
  const progress = byId("progress");
  const status = byId("status");
  const text = byId("text");
  const sendText = byId("sendText");
  const textStatus = byId("textStatus");
  const textLimit = 65536;
  let selected = [];
  let sendingText = false;

  // The server's own words for an answer, else its status.
  function messageOf(request) {
    try {
      const body = JSON.parse(request.responseText);
      if (body && typeof body.message === "string") return body.message;
    } catch (error) {
      // Not JSON: something between phone and computer answered; keep the status text.
    }
    return "服务器返回 " + request.status;
  }

  // Clearing first lets the same files be chosen again.
  function pick(input) {
    input.value = "";
    input.click();
  }

  function select(list) {
    if (!list || list.length === 0) return;
    selected = Array.from(list);
    upload.disabled = false;
    upload.textContent = "开始上传";
    status.textContent = "已选 " + selected.length + " 项，点击开始上传\n" + selected.map((f) => f.name).join("\n");
    progress.value = 0;
  }

  function setBusy(busy) {
    for (const control of [upload, pickPhotos, pickFiles, photos, files]) control.disabled = busy;
  }

  // Resolves with the outcome of one file; never rejects, so a failure cannot stop the run.
  function send(file) {
    return new Promise((resolve) => {
      const request = new XMLHttpRequest();
      request.open("POST", "upload?name=" + encodeURIComponent(file.name));
      request.setRequestHeader("Content-Type", "application/octet-stream");
      request.timeout = timeout;
      request.upload.onprogress = (event) => {
        if (event.lengthComputable && event.total > 0) progress.value = (event.loaded * 100) / event.total;
      };
      request.onload = () => resolve({ ok: request.status === 201, text: messageOf(request) });
      request.onerror = () => resolve({ ok: false, text: "网络中断，请检查电脑接收是否仍开启；重试前查看电脑是否已收到" });
      request.ontimeout = () => resolve({ ok: false, text: "上传超时；重试前查看电脑是否已收到" });
      request.send(file);
    });
  }

  async function run() {
    setBusy(true);
    let successes = 0;
    let failures = 0;
    const lines = [];
    for (let i = 0; i < selected.length; i++) {
      const file = selected[i];
      progress.value = 0;
      status.textContent = "正在上传 " + (i + 1) + " / " + selected.length + "：" + file.name;
      const outcome = file.size > limit ? { ok: false, text: "超过 2 GB" } : await send(file);
      if (outcome.ok) {
        successes++;
        lines.push("✓ " + outcome.text);
      } else {
        failures++;
        lines.push("✕ " + file.name + "：" + outcome.text);
      }
    }
    progress.value = failures > 0 ? 0 : 100;
    status.textContent =
      "完成：" + successes + " 个成功" + (failures > 0 ? "，" + failures + " 个失败" : "") + "\n" + lines.join("\n");
    setBusy(false);
    upload.textContent = "再次上传所选文件";
  }

  function textDone(line) {
    sendingText = false;
    textStatus.textContent = line;
    sendText.disabled = text.value.length === 0;
  }

  // The text goes as it is, UTF-8 encoded by the browser; it is only ever shown as text.
  function postText() {
    const value = text.value;
    if (value.length === 0) return;
    if (new TextEncoder().encode(value).length > textLimit) {
      textDone("✕ 文字不能超过 64 KB");
      return;
    }
    sendingText = true;
    sendText.disabled = true;
    textStatus.textContent = "正在发送文字…";
    const request = new XMLHttpRequest();
    request.open("POST", "text");
    request.setRequestHeader("Content-Type", "text/plain;charset=utf-8");
    request.timeout = 60000;
    request.onload = () => {
      const ok = request.status === 201;
      if (ok) text.value = "";
      textDone((ok ? "✓ " : "✕ ") + messageOf(request));
    };
    request.onerror = () => textDone("✕ 网络中断，请检查电脑接收是否仍开启；重试前查看电脑是否已收到");
    request.ontimeout = () => textDone("✕ 发送超时；重试前查看电脑是否已收到");
    request.send(value);
  }

  text.addEventListener("input", () => (sendText.disabled = sendingText || text.value.length === 0));
  sendText.addEventListener("click", postText);
  pickPhotos.addEventListener("click", () => pick(photos));
  pickFiles.addEventListener("click", () => pick(files));
  photos.addEventListener("change", () => select(photos.files));
  files.addEventListener("change", () => select(files.files));
  upload.addEventListener("click", run);
})();
</script>
)html";

} // namespace

const std::string& uploadPage() {
    static const std::string page = pageDocument(title, style, body);
    return page;
}

} // namespace quindle
