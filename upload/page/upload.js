import { begin, decide } from "./decide.js";
import { sizeText } from "./size.js";

// What the computer hands the page: its limits, the form of an upload id, how it writes sizes,
// the words of its answers the page looks for or repeats, and the page's own texts.
const values = JSON.parse(document.getElementById("values").textContent);
const size = (bytes) => sizeText(bytes, values.size);
// The page's own text of this name, each {field} in it filled from fields.
const say = (name, fields = {}) => values.texts[name].replace(/{(\w+)}/g, (slot, field) => String(fields[field]));

// A request whose body has not moved for this long is taken as lost; waiting for the
// answer after the last byte is not timed, since the computer syncs the file first.
const stallTime = 20000;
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
const token = location.pathname.split("/")[1] || "";
let selected = [];
let sendingText = false;
const requests = new Set();

// The server's own words for an answer, else its status.
function messageOf(request) {
  try {
    const body = JSON.parse(request.responseText);
    if (body && typeof body.message === "string") return body.message;
  } catch {
    // Not JSON: something between phone and computer answered; keep the status text.
  }
  return say("serverStatus", { status: request.status });
}

// The id of a file survives a reload: the same receiver, name, size and time mean the same file.
function keyOf(file) {
  return "quindle-upload " + JSON.stringify([token, file.name, file.size, file.lastModified]);
}

function storedId(file) {
  try {
    const id = localStorage.getItem(keyOf(file));
    return isUploadId(id) ? id : null;
  } catch {
    return null; // storage refused (private browsing): the upload still runs, it only cannot outlive the page
  }
}

function remember(file, id) {
  try {
    localStorage.setItem(keyOf(file), id);
  } catch {
    // As above.
  }
}

function forget(file) {
  try {
    localStorage.removeItem(keyOf(file));
  } catch {
    // As above.
  }
}

// The id's form is the computer's: so many of its digits, each drawn at random.
function isUploadId(id) {
  const { length, digits } = values.uploadId;
  return typeof id === "string" && id.length === length && Array.from(id).every((digit) => digits.includes(digit));
}

function newId(file) {
  const { length, digits } = values.uploadId;
  const random = new Uint32Array(length);
  crypto.getRandomValues(random);
  const id = Array.from(random, (value) => digits[value % digits.length]).join("");
  remember(file, id);
  return id;
}

// What decide() reads of an answer.
function answerOf(request) {
  const held = request.getResponseHeader("Upload-Offset");
  return {
    status: request.status,
    held: held !== null && /^[0-9]+$/.test(held) ? Number(held) : -1,
    length: request.getResponseHeader("Upload-Length"),
    message: messageOf(request),
  };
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
  upload.textContent = say("start");
  status.textContent = [say("chosen", { count: selected.length }), ...selected.map((f) => f.name)].join("\n");
  progress.value = 0;
}

function setBusy(busy) {
  for (const control of [upload, pickPhotos, pickFiles, photos, files]) control.disabled = busy;
}

// What a failed request means to the one who reads the page: hidden or offline, the page waits
// to be back; shown and online, the computer did not answer, and the page keeps asking.
function pausedNote() {
  return say(document.visibilityState === "visible" && navigator.onLine ? "pausedUnanswered" : "pausedHidden");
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
  let state = begin(file.size, id !== null, values.savedPrefix);
  while (state.step !== "done") {
    if (state.newId) id = newId(file);
    const base = "uploads/" + id;
    if (state.step === "pause") {
      const paused = say("paused", { name: file.name, held: size(reached), size: size(file.size) });
      status.textContent = paused + "\n" + pausedNote();
      await resumable(state.wait);
    } else if (state.step === "wait") {
      status.textContent = sending;
      await sleep(state.wait);
    }
    if (state.step === "put") {
      status.textContent = sending;
      state = decide(state, await putFrom(file, base, state.offset, show));
    } else {
      state = decide(state, answerOf(await exchange("GET", base, null)));
    }
  }
  forget(file);
  return { ok: state.ok, text: state.text };
}

// Sends file from offset under base, showing the bytes as they go; the answer as decide() reads
// it, with whether its last byte went out and whether any did.
async function putFrom(file, base, from, show) {
  show(from);
  const query = "?name=" + encodeURIComponent(file.name) + "&size=" + file.size + "&offset=" + from;
  let sentAll = false;
  let moved = false;
  const put = await exchange("PUT", base + query, file.slice(from), (loaded) => {
    show(from + loaded);
    if (from + loaded === file.size) sentAll = true;
    moved = true;
  });
  return { ...answerOf(put), sentAll, moved };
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
      const sending = say("sending", { number: i + 1, count: selected.length, name: file.name });
      outcomes[i] = await send(file, sending, (bytes) => {
        held[i] = bytes;
        showHeld();
      });
    }
  };
  await Promise.all(Array.from({ length: Math.min(values.filesAtOnce, selected.length) }, sendNext));
  // One line per file, in the order chosen.
  selected.forEach((file, i) => {
    if (outcomes[i].ok) {
      successes++;
      lines.push(say("fileSaved", { text: outcomes[i].text }));
    } else {
      failures++;
      lines.push(say("fileFailed", { name: file.name, text: outcomes[i].text }));
    }
  });
  progress.value = failures > 0 ? 0 : 100;
  const finished = say("finished", { successes }) + (failures > 0 ? say("finishedFailures", { failures }) : "");
  status.textContent = [finished, ...lines].join("\n");
  setBusy(false);
  upload.textContent = say("again");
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
  if (new TextEncoder().encode(value).length > values.textLimit) {
    textDone(say("textFailed", { text: values.textTooLarge }));
    return;
  }
  sendingText = true;
  sendText.disabled = true;
  textStatus.textContent = say("textSending");
  const request = new XMLHttpRequest();
  request.open("POST", "text");
  request.setRequestHeader("Content-Type", "text/plain;charset=utf-8");
  request.timeout = 60000;
  request.onload = () => {
    const ok = request.status === 201;
    if (ok) text.value = "";
    textDone(say(ok ? "textSent" : "textFailed", { text: messageOf(request) }));
  };
  request.onerror = () => textDone(say("textCut"));
  request.ontimeout = () => textDone(say("textTimedOut"));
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
