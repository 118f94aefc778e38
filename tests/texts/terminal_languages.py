#!/usr/bin/env python3
"""The terminal in each of the user's languages, on 127.0.0.1.

    terminal_languages.py QUINDLE

For each environment of the table (LANG or LANGUAGE as a user sets it, nothing else of the
locale inherited): the help of the window and both commands, `quindle receive` through a page
request, a curl upload, a file in pieces that pauses and continues, and a text, `quindle send
--text` through a page request and the text's download, and the refusals each command prints.
Simplified Chinese reads as it always did, Traditional Chinese in its own script, English
without a Chinese character.
"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

QUINDLE = sys.argv[1]

# The user's environment, and the language the terminal must speak in it.
ENVIRONMENTS = [
    ({"LANG": "zh_CN.UTF-8"}, "zh_CN"),
    ({"LANG": "zh_TW.UTF-8"}, "zh_TW"),
    ({"LANG": "en_US.UTF-8"}, "en"),
    # LANGUAGE comes before the locale, and the first language with a translation wins.
    ({"LANGUAGE": "zh_TW:en", "LANG": "en_US.UTF-8"}, "zh_TW"),
    ({"LANG": "fr_FR.UTF-8"}, "en"),
]

# What each language must show. Help texts are compared with runs of white space made one
# space, as Qt wraps them to the terminal's width.
EXPECTED = {
    "zh_CN": {
        "help": {
            (): ["用法：{program} [选项] [FILE…]", "在这台电脑与附近的手机之间传文件。",
                 "命令（各自用 --help 列出选项）：", "receive 不开窗口，接收手机浏览器传来的文件。",
                 "send 不开窗口，把文件发送到手机浏览器。", "选项：", "-h, --help 在命令行选项上显示帮助。",
                 "参数：", "FILE 打开窗口，给出的文件加入待发送列表。"],
            ("receive",): ["用法：{program} [选项] receive",
                           "--dir <DIR> 收到的文件保存到 DIR，而不是下载文件夹中的 Quindle 文件夹。",
                           "--bind <ADDRESS> 使用这台电脑的这个地址，而不是自动找到的第一个。",
                           "--port <PORT> 使用这个端口（默认为 0，由系统选择）。",
                           "receive 不开窗口，接收手机浏览器传来的文件。"],
            ("send",): ["用法：{program} [选项] send FILE…", "--text <TEXT> 同时发送这段文字（- 表示从标准输入读取）。",
                        "FILE 要发送的文件；文件夹以 zip 压缩包发送。"],
        },
        "receive": ["用 curl 上传：curl -H 'Expect:' -T FILE -X POST '{url}upload?name=FILE'", "手机已连接：127.0.0.1",
                    "已收到：a.bin", "已收到文字", "接收已关闭，原二维码已失效"],
        "progress": ("接收中：a.bin · ", " · 来自 127.0.0.1"),
        "paused": r"已暂停：big\.bin（已收到 .+），手机回到页面后自动继续",
        "continued": r"继续接收：big\.bin，从 .+ 起",
        "send": ["手机已连接：127.0.0.1", "已下载：{name}"],
        "textName": "文字1.txt",
        "empty": "文字为空，没有可发送的内容。",
        "notUtf8": "文字不是有效的 UTF-8，无法发送。",
        "unreadable": "无法读取：{path}",
        "portInUse": "端口 {port} 已被占用：请换一个端口，或去掉 --port 由系统选择",
        "usage": "用法：quindle receive [--dir DIR] [--bind ADDRESS] [--port PORT]",
    },
    "zh_TW": {
        "help": {
            (): ["用法：{program} [選項] [FILE…]", "在這台電腦與附近的手機之間傳檔案。",
                 "指令（各自用 --help 列出選項）：", "receive 不開視窗，接收手機瀏覽器傳來的檔案。", "選項：",
                 "-h, --help 顯示指令列選項的說明。", "參數："],
            ("receive",): ["用法：{program} [選項] receive",
                           "--dir <DIR> 收到的檔案儲存到 DIR，而不是下載資料夾中的 Quindle 資料夾。",
                           "--port <PORT> 使用這個連接埠（預設為 0，由系統選擇）。"],
            ("send",): ["用法：{program} [選項] send FILE…", "FILE 要傳送的檔案；資料夾以 zip 壓縮檔傳送。"],
        },
        "receive": ["用 curl 上傳：curl -H 'Expect:' -T FILE -X POST '{url}upload?name=FILE'", "手機已連線：127.0.0.1",
                    "已收到：a.bin", "已收到文字", "接收已關閉，原 QR 碼已失效"],
        "progress": ("接收中：a.bin · ", " · 來自 127.0.0.1"),
        "paused": r"已暫停：big\.bin（已收到 .+），手機回到頁面後自動繼續",
        "continued": r"繼續接收：big\.bin，從 .+ 起",
        "send": ["手機已連線：127.0.0.1", "已下載：{name}"],
        "textName": "文字1.txt",
        "empty": "文字為空，沒有可傳送的內容。",
        "notUtf8": "文字不是有效的 UTF-8，無法傳送。",
        "unreadable": "無法讀取：{path}",
        "portInUse": "連接埠 {port} 已被佔用：請換一個連接埠，或去掉 --port 讓系統選擇",
        "usage": "用法：quindle receive [--dir DIR] [--bind ADDRESS] [--port PORT]",
    },
    "en": {
        "help": {
            (): ["Usage: {program} [options] [FILE…]", "Moves files between this computer and nearby phones.",
                 "Commands (each lists its options with --help):",
                 "receive Receives files from phone browsers without a window.",
                 "send Offers files to a phone's browser without a window.", "Options:",
                 "-h, --help Displays help on commandline options.", "Arguments:",
                 "FILE Opens the window with these files in the list to send."],
            ("receive",): ["Usage: {program} [options] receive",
                           "--dir <DIR> Saves received files in DIR instead of the Quindle folder in Downloads.",
                           "--bind <ADDRESS> Serves on this address of the computer instead of the first one found.",
                           "--port <PORT> Serves on this port (0, the default, lets the system choose)."],
            ("send",): ["Usage: {program} [options] send FILE…",
                        "--text <TEXT> Also offers this text (- reads it from standard input).",
                        "FILE A file to send; a folder is sent as a zip archive."],
        },
        "receive": ["Upload with curl: curl -H 'Expect:' -T FILE -X POST '{url}upload?name=FILE'",
                    "Phone connected: 127.0.0.1", "Received: a.bin", "Text received",
                    "Receiving is off; the old QR code no longer works"],
        "progress": ("Receiving: a.bin · ", " · from 127.0.0.1"),
        "paused": r"Paused: big\.bin \(.+ received\), continues when the phone is back on the page",
        "continued": r"Resuming: big\.bin from .+",
        "send": ["Phone connected: 127.0.0.1", "Downloaded: {name}"],
        "textName": "Text 1.txt",
        "empty": "The text is empty; there is nothing to send.",
        "notUtf8": "The text is not valid UTF-8 and can't be sent.",
        "unreadable": "Can't read: {path}",
        "portInUse": "Port {port} is in use: choose another port, or leave out --port to let the system choose",
        "usage": "Usage: quindle receive [--dir DIR] [--bind ADDRESS] [--port PORT]",
    },
}

CHINESE = re.compile(r"[\u2e80-\u2fff\u3000-\u303f\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]")
# Characters only Simplified Chinese writes, among those the terminal's texts use.
SIMPLIFIED_ONLY = re.compile("[这为与个时发设网档载传务开关从对会还择项选夹机连语读无码则]")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def environment(settings):
    child = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
    child.update(settings)
    return child


def curl(*arguments):
    # Never through a proxy: every request here is for 127.0.0.1.
    return subprocess.run(["curl", "-sS", "--noproxy", "*", "--max-time", "30", *arguments],
                          capture_output=True, check=False)


class Running:
    """A quindle command whose output lines are collected as they come; bounded waits."""

    def __init__(self, arguments, env):
        self.lines = []
        self.process = subprocess.Popen([QUINDLE, *arguments], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.decode("utf-8", "replace").rstrip("\n"))

    def wait_for(self, condition, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in list(self.lines):
                if condition(line):
                    return line
            if self.process.poll() is not None and not self.reader.is_alive():
                break
            time.sleep(0.05)
        return None

    def stop(self):
        """Ends it as Ctrl-C does; its exit status, or None when it outlived the wait."""
        self.process.send_signal(signal.SIGINT)
        try:
            status = self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        self.reader.join(timeout=5)
        return status

    def output(self):
        return "\n".join(self.lines)


def run(arguments, env):
    finished = subprocess.run([QUINDLE, *arguments], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=30)
    return finished.returncode, (finished.stdout + finished.stderr).decode("utf-8", "replace")


def collapsed(text):
    return " ".join(text.split())


def check_help(label, env, expected):
    outputs = []
    for command, lines in expected.items():
        status, output = run([*command, "--help"], env)
        outputs.append(output)
        check(status == 0, f"{label}: {' '.join(command)} --help ended with {status}")
        for line in lines:
            wanted = collapsed(line.format(program=QUINDLE))
            check(wanted in collapsed(output), f"{label}: {' '.join(command)} --help lacks '{wanted}':\n{output}")
    return outputs


def check_receive(label, env, expected, scratch):
    folder = os.path.join(scratch, "received")
    os.makedirs(folder)
    receiver = Running(["receive", "--bind", "127.0.0.1", "--dir", folder], env)
    url = receiver.wait_for(lambda line: line.startswith("http://"))
    if not check(url is not None, f"{label}: receive printed no address:\n{receiver.output()}"):
        receiver.stop()
        return receiver.output()
    curl("-o", "/dev/null", url)
    source = os.path.join(scratch, "a.bin")
    with open(source, "wb") as file:
        file.write(os.urandom(128 * 1024))
    # Slow enough that the upload is seen in flight and gets its progress line.
    upload = curl("--limit-rate", "64K", "-H", "Expect:", "-T", source, "-X", "POST", f"{url}upload?name=a.bin")
    check(b'"message"' in upload.stdout, f"{label}: the upload answered {upload.stdout!r} {upload.stderr!r}")
    parts = url.split("/", 3)
    origin = f"Origin: {parts[0]}//{parts[2]}"
    check_paused(label, receiver, expected, scratch, url, origin)
    curl("-X", "POST", "-H", origin, "-H", "Content-Type: text/plain;charset=utf-8",
         "--data-binary", "hello from the phone", f"{url}text")
    receiver.wait_for(lambda line: line == "hello from the phone", timeout=10)
    status = receiver.stop()
    check(status == 0, f"{label}: receive ended with {status} after SIGINT")
    lines = receiver.lines
    for line in expected["receive"]:
        wanted = line.format(url=url)
        check(wanted in lines, f"{label}: receive printed no line '{wanted}':\n{receiver.output()}")
    begin, end = expected["progress"]
    check(any(line.startswith(begin) and line.endswith(end) for line in lines),
          f"{label}: receive printed no progress line '{begin}…{end}':\n{receiver.output()}")
    return receiver.output()


def check_paused(label, receiver, expected, scratch, url, origin):
    """A file in pieces, as the page sends one: cut off part-way, then the rest from what is held."""
    size = 256 * 1024
    whole = os.urandom(size)
    first = os.path.join(scratch, "big.bin")
    with open(first, "wb") as file:
        file.write(whole)
    piece = f"{url}uploads/{'0123456789abcdef' * 2}"
    curl("--limit-rate", "64K", "--max-time", "1.5", "-H", "Expect:", "-H", origin, "-T", first, "-X", "PUT",
         f"{piece}?name=big.bin&size={size}&offset=0")
    paused = receiver.wait_for(lambda line: re.fullmatch(expected["paused"], line) is not None, timeout=10)
    check(paused is not None, f"{label}: receive printed no line '{expected['paused']}':\n{receiver.output()}")
    state = curl("-D", "-", "-o", "/dev/null", "-H", origin, piece).stdout.decode("latin-1")
    held = re.search(r"^Upload-Offset: (\d+)", state, re.M | re.I)
    if not check(held is not None, f"{label}: the paused upload's state: {state}"):
        return
    rest = os.path.join(scratch, "rest.bin")
    with open(rest, "wb") as file:
        file.write(whole[int(held.group(1)):])
    curl("-H", "Expect:", "-H", origin, "-T", rest, "-X", "PUT",
         f"{piece}?name=big.bin&size={size}&offset={held.group(1)}")
    continued = receiver.wait_for(lambda line: re.fullmatch(expected["continued"], line) is not None, timeout=10)
    check(continued is not None, f"{label}: receive printed no line '{expected['continued']}':\n{receiver.output()}")


def check_send(label, env, expected):
    sender = Running(["send", "--bind", "127.0.0.1", "--text", "hello"], env)
    url = sender.wait_for(lambda line: line.startswith("http://"))
    if not check(url is not None, f"{label}: send printed no address:\n{sender.output()}"):
        sender.stop()
        return sender.output(), ""
    page = curl(url).stdout.decode("utf-8", "replace")
    link = re.search(r'href="(files/0/[^"]+)"', page)
    name = ""
    if check(link is not None, f"{label}: the download page links no text:\n{page}"):
        name = urllib.parse.unquote(link.group(1).split("/")[-1])
        got = curl(url + link.group(1)).stdout
        check(got == b"hello", f"{label}: the text downloaded as {got!r}")
        sender.wait_for(lambda line: line.endswith(name), timeout=10)
    status = sender.stop()
    check(status == 0, f"{label}: send ended with {status} after SIGINT")
    for line in expected["send"]:
        wanted = line.format(name=name)
        check(wanted in sender.lines, f"{label}: send printed no line '{wanted}':\n{sender.output()}")
    return sender.output(), name


def check_refusals(label, env, expected, scratch):
    missing = os.path.join(scratch, "gone", "note.txt")
    held = socket.socket()
    held.bind(("127.0.0.1", 0))
    held.listen(1)
    port = held.getsockname()[1]
    cases = [
        (["send", "--bind", "127.0.0.1", "--text", ""], 1, expected["empty"]),
        ([b"send", b"--bind", b"127.0.0.1", b"--text", b"caf\xe9"], 1, expected["notUtf8"]),
        (["send", "--bind", "127.0.0.1", missing], 1, expected["unreadable"].format(path=missing)),
        (["receive", "--bind", "127.0.0.1", "--dir", scratch, "--port", str(port)], 1,
         expected["portInUse"].format(port=port)),
        (["receive", "--port", "x"], 2, expected["usage"]),
    ]
    outputs = []
    try:
        for arguments, code, line in cases:
            status, output = run(arguments, env)
            outputs.append(output)
            shown = " ".join(a if isinstance(a, str) else a.decode("latin-1") for a in arguments)
            check(status == code, f"{label}: {shown} ended with {status}, not {code}:\n{output}")
            check(line in output.splitlines(), f"{label}: {shown} printed no line '{line}':\n{output}")
    finally:
        held.close()
    return outputs


def main():
    for settings, language in ENVIRONMENTS:
        label = " ".join(f"{k}={v}" for k, v in settings.items())
        env = environment(settings)
        expected = EXPECTED[language]
        with tempfile.TemporaryDirectory(prefix="quindle-languages-") as scratch:
            outputs = check_help(label, env, expected["help"])
            outputs.append(check_receive(label, env, expected, scratch))
            sent, name = check_send(label, env, expected)
            outputs.append(sent)
            check(name == expected["textName"], f"{label}: the text is offered as {name!r}")
            outputs += check_refusals(label, env, expected, scratch)
        everything = "\n".join(outputs)
        if language == "en":
            for line in everything.splitlines():
                check(not CHINESE.search(line), f"{label}: a Chinese character in English: {line}")
        if language == "zh_TW":
            for line in everything.splitlines():
                check(not SIMPLIFIED_ONLY.search(line), f"{label}: Simplified Chinese in Traditional: {line}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"ok: {len(ENVIRONMENTS)} environments")
    return 1 if failures else 0


sys.exit(main())
