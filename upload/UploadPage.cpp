#include "upload/UploadPage.h"

#include "http/Page.h"

namespace quindle {

namespace {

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
<p id="status" role="status" aria-live="polite">先选择图片或文件，大小只受电脑磁盘空间限制；锁屏或断网后回到此页会自动继续。</p>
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
  // A request whose body has not moved for this long is taken as lost; waiting for the
  // answer after the last byte is not timed, since the computer syncs the file first.
  const stallTime = 20000;
  const firstRetry = 1000;
  const lastRetry = 30000;
  const conflictLimit = 4;
  // Asked about an id whose every byte went out, the computer may not know it only while it is
  // saving the file (an older receiver): this many such answers, a back-off apart, say it is gone.
  const unknownLimit = 5;
  const savedPrefix = "已保存："; // how the computer's answer for a saved file begins
  const hiddenNote = "已暂停，回到此页后自动继续";
  const unansweredNote = "电脑没有响应，恢复后自动继续";
  // Two files at a time: while the computer syncs one, the next one's bytes are already arriving.
  const filesAtOnce = 2;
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
  const token = location.pathname.split("/")[1] || "";
  let selected = [];
  let sendingText = false;
  const requests = new Set();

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

  // As the computer writes sizes: "512 字节", "1.5 KB", "1.2 GB".
  function sizeText(bytes) {
    if (bytes < 1000) return bytes + " 字节";
    const units = ["KB", "MB", "GB", "TB", "PB"];
    let value = bytes / 1000;
    let unit = 0;
    while (unit + 1 < units.length && value >= 999.5) {
      value /= 1000;
      unit++;
    }
    const shown = value >= 99.95 ? value.toFixed(0) : value.toFixed(1).replace(/\.0$/, "");
    return shown + " " + units[unit];
  }

  // The id of a file survives a reload: the same receiver, name, size and time mean the same file.
  function keyOf(file) {
    return "quindle-upload " + JSON.stringify([token, file.name, file.size, file.lastModified]);
  }

  function storedId(file) {
    try {
      const id = localStorage.getItem(keyOf(file));
      return /^[0-9a-f]{32}$/.test(id || "") ? id : null;
    } catch (error) {
      return null; // storage refused (private browsing): the upload still runs, it only cannot outlive the page
    }
  }

  function remember(file, id) {
    try {
      localStorage.setItem(keyOf(file), id);
    } catch (error) {
      // As above.
    }
  }

  function forget(file) {
    try {
      localStorage.removeItem(keyOf(file));
    } catch (error) {
      // As above.
    }
  }

  function newId(file) {
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    const id = Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
    remember(file, id);
    return id;
  }

  function heldOf(request) {
    const value = request.getResponseHeader("Upload-Offset");
    return value !== null && /^[0-9]+$/.test(value) ? Number(value) : -1;
  }

  // One request; resolves with the finished XMLHttpRequest (status 0 when it failed, stalled or was
  // aborted for going offline), never rejects.
  function exchange(method, url, body, onProgress) {
    return new Promise((resolve) => {
      const request = new XMLHttpRequest();
      let timer = 0;
      let moved = -1;
      const stall = () => request.abort();
      request.open(method, url);
      if (body) {
        request.setRequestHeader("Content-Type", "application/octet-stream");
        request.upload.onprogress = (event) => {
          if (event.loaded <= moved) return;
          moved = event.loaded;
          clearTimeout(timer);
          if (event.loaded < body.size) timer = setTimeout(stall, stallTime);
          onProgress(event.loaded);
        };
        request.upload.onload = () => clearTimeout(timer);
      }
      request.onloadend = () => {
        clearTimeout(timer);
        requests.delete(request);
        resolve(request);
      };
      requests.add(request);
      timer = setTimeout(stall, stallTime);
      request.send(body);
    });
  }

  // Waits out the back-off, then until the page is seen and online; coming back ends the wait early.
  function resumable(delay) {
    return new Promise((resolve) => {
      const ready = () => document.visibilityState === "visible" && navigator.onLine;
      const wake = () => {
        if (!ready()) return;
        clearTimeout(timer);
        window.removeEventListener("online", wake);
        document.removeEventListener("visibilitychange", wake);
        resolve();
      };
      const timer = setTimeout(wake, delay);
      window.addEventListener("online", wake);
      document.addEventListener("visibilitychange", wake);
    });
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

  // What a failed request means to the one who reads the page: hidden or offline, the page waits
  // to be back; shown and online, the computer did not answer, and the page keeps asking.
  function pausedNote() {
    return document.visibilityState === "visible" && navigator.onLine ? unansweredNote : hiddenNote;
  }

  // What an answer to GET says of a file whose every byte the computer holds or was sent: it is
  // saved, or being saved (ask again), so it is never sent from 0 a second time; the computer
  // knows nothing of it only once it has said so for a while. "other" leaves it to the offset.
  function whenAsked(answer, held, size, message, allSent, unknownAnswers) {
    if (answer === 200 && held === size) return message.startsWith(savedPrefix) ? "saved" : "wait";
    if (answer === 404 && allSent) return unknownAnswers < unknownLimit ? "wait" : "failed";
    return "other";
  }

  const sleep = (delay) => new Promise((resolve) => setTimeout(resolve, delay));

  // Resolves with the outcome of one file; never rejects, so a failure cannot stop the run. Lost
  // connections pause the file until the page is back and online; only the computer's refusal ends it.
  async function send(file, sending, onHeld) {
    let reached = 0;
    const show = (held) => {
      reached = held;
      onHeld(held);
    };
    let id = storedId(file);
    let ask = id !== null;
    let offset = 0;
    let paused = false;
    let delay = firstRetry;
    let conflicts = 0;
    let allSent = false;
    let unknownAnswers = 0;
    let refusedFrom = -1;
    if (id === null) id = newId(file);
    for (;;) {
      const base = "uploads/" + id;
      if (paused) {
        status.textContent =
          "已暂停：" + file.name + "（" + sizeText(reached) + " / " + sizeText(file.size) + "）\n" + pausedNote();
        await resumable(delay);
        delay = Math.min(delay * 2, lastRetry);
      }
      if (ask) {
        const asked = await exchange("GET", base, null);
        if (asked.status === 0) {
          paused = true;
          continue;
        }
        const sameFile = asked.getResponseHeader("Upload-Length") === String(file.size);
        const next = whenAsked(asked.status, sameFile ? heldOf(asked) : -1, file.size, messageOf(asked), allSent, unknownAnswers);
        if (next === "saved" || next === "failed") {
          forget(file);
          return { ok: next === "saved", text: messageOf(asked) };
        }
        if (next === "wait") {
          if (asked.status === 404) unknownAnswers++;
          paused = false;
          status.textContent = sending;
          await sleep(delay);
          delay = Math.min(delay * 2, lastRetry);
          continue;
        }
        if (asked.status === 200 && sameFile && heldOf(asked) === refusedFrom) {
          // It holds just what the refused request went on from: the id is another name's.
          id = newId(file);
          offset = 0;
          allSent = false;
        } else if (asked.status === 200 && heldOf(asked) >= 0 && sameFile) {
          // Less than all of it: what the computer holds is where this file goes on, no second copy.
          allSent = false;
          offset = heldOf(asked);
        } else if (asked.status === 200 || asked.status === 404) {
          if (asked.status === 200) id = newId(file); // held for another size: not this file
          offset = 0;
        } else {
          forget(file);
          return { ok: false, text: messageOf(asked) };
        }
        ask = false;
        refusedFrom = -1;
        paused = false;
        continue;
      }
      status.textContent = sending;
      show(offset);
      const from = offset;
      const query = "?name=" + encodeURIComponent(file.name) + "&size=" + file.size + "&offset=" + from;
      const put = await exchange("PUT", base + query, file.slice(from), (loaded) => {
        show(from + loaded);
        if (from + loaded === file.size) allSent = true;
        delay = firstRetry;
      });
      if (put.status === 201) {
        forget(file);
        return { ok: true, text: messageOf(put) };
      }
      const held = heldOf(put);
      if (put.status === 200 && held > from && held <= file.size) {
        offset = held;
        conflicts = 0;
        continue;
      }
      const unsure = allSent && (put.status === 404 || (put.status === 409 && ++conflicts <= conflictLimit));
      if ((put.status === 409 && held === file.size) || unsure) {
        // Saved already, being saved, its end's answer lost, or another file's: the state says which.
        refusedFrom = put.status === 409 && held === from ? from : -1;
        ask = true;
        continue;
      }
      const lost = put.status === 404 && from > 0; // the computer dropped what it held: start again
      if ((put.status === 409 || put.status === 200 || lost) && ++conflicts <= conflictLimit) {
        // The offset it holds is the one sent: the id belongs to another name or size.
        if (lost) {
          offset = 0;
        } else if (held === from || held < 0 || held > file.size) {
          id = newId(file);
          offset = 0;
        } else {
          offset = held;
        }
        continue;
      }
      if (put.status === 0) {
        paused = true;
        ask = true;
        continue;
      }
      forget(file);
      return { ok: false, text: messageOf(put) };
    }
  }

  async function run() {
    setBusy(true);
    let successes = 0;
    let failures = 0;
    const lines = [];
    // The bar counts the bytes the computer holds of all the files chosen.
    const total = selected.reduce((sum, file) => sum + file.size, 0);
    const held = selected.map(() => 0);
    const showHeld = () => (progress.value = total > 0 ? (held.reduce((sum, bytes) => sum + bytes, 0) * 100) / total : 0);
    showHeld();
    let next = 0;
    const outcomes = [];
    const sendNext = async () => {
      while (next < selected.length) {
        const i = next++;
        const file = selected[i];
        const sending = "正在上传 " + (i + 1) + " / " + selected.length + "：" + file.name;
        outcomes[i] = await send(file, sending, (bytes) => {
          held[i] = bytes;
          showHeld();
        });
      }
    };
    await Promise.all(Array.from({ length: Math.min(filesAtOnce, selected.length) }, sendNext));
    // One line per file, in the order chosen.
    selected.forEach((file, i) => {
      if (outcomes[i].ok) {
        successes++;
        lines.push("✓ " + outcomes[i].text);
      } else {
        failures++;
        lines.push("✕ " + file.name + "：" + outcomes[i].text);
      }
    });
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
  // The browser knows first that the network is gone; the request would only stall.
  window.addEventListener("offline", () => requests.forEach((request) => request.abort()));
})();
</script>
)html";

} // namespace

const std::string& uploadPage() {
    static const std::string page = pageDocument(title, style, body);
    return page;
}

} // namespace quindle
