// Fills each text box from the data block, every piece a text node and each web address a link,
// and copies a text on its button: the asynchronous clipboard exists only on secure pages, so a
// phone on the LAN address selects the text and copies the selection. The texts, and what the page
// says of a copy in the page's language, come from the computer.
const values = JSON.parse(document.getElementById("values").textContent);
const texts = values.texts;
const address = /https?:\/\/[A-Za-z0-9\-._~:/?#[\]@!$&'()*+,;=%]+/g;

function fill(box, text) {
  let at = 0;
  let found;
  address.lastIndex = 0;
  while ((found = address.exec(text)) !== null) {
    const url = found[0].replace(/[.,;:!?'()[\]]+$/, "");
    if (url.indexOf("://") + 3 >= url.length) continue;
    box.appendChild(document.createTextNode(text.slice(at, found.index)));
    const link = document.createElement("a");
    link.href = url;
    link.rel = "noopener noreferrer";
    link.target = "_blank";
    link.textContent = url;
    box.appendChild(link);
    at = found.index + url.length;
    address.lastIndex = at;
  }
  box.appendChild(document.createTextNode(text.slice(at)));
}

function copy(text, box, said) {
  const tell = (copied) => {
    said.textContent = copied ? values.copied : values.notCopied;
  };
  const bySelection = () => {
    const range = document.createRange();
    range.selectNodeContents(box);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    // The text exactly as sent, not as the page lays it out.
    const put = (event) => {
      if (!event.clipboardData) return;
      event.clipboardData.setData("text/plain", text);
      event.preventDefault();
    };
    document.addEventListener("copy", put);
    let copied = false;
    try {
      copied = document.execCommand("copy");
    } catch {
      copied = false;
    }
    document.removeEventListener("copy", put);
    tell(copied);
  };
  if (window.isSecureContext && navigator.clipboard && navigator.clipboard.writeText)
    navigator.clipboard.writeText(text).then(() => tell(true), bySelection);
  else bySelection();
}

const notes = document.querySelectorAll(".note");
for (let i = 0; i < notes.length && i < texts.length; ++i) {
  const note = notes[i];
  const box = note.querySelector(".words");
  const said = note.querySelector(".said");
  fill(box, texts[i]);
  note.querySelector(".copy").addEventListener("click", () => copy(texts[i], box, said));
}
