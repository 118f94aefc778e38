#!/bin/sh
# The window as a screen reader reads it over AT-SPI, on an X screen and a session bus of its own:
# with nothing to send, "发送到手机…" is disabled; with twelve files it is enabled, the list's title
# is a heading, its scroll bar is named after it, and no label is empty.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/process.sh"

. "$here/xscreen.sh"
"$py" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi missing: run scripts/setup.sh" >&2; exit 1; }
start_x_screen reader 1366x768
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$scratch/files"
for i in $(seq 12); do echo "$i" >"$scratch/files/file $i.txt"; done

# read FILES...: what the reader finds in a window started with FILES, into $scratch/read
read_window() {
    dbus-run-session -- sh -c '
        "$0" "$@" >>"$applog" 2>&1 &
        app=$!
        timeout 60 "$py" "$here/atspi-read.py" "$app" 30
        kill "$app"
    ' "$quindle" "$@" >"$scratch/read" 2>>"$scratch/log" || true
}
applog="$scratch/application.log"
export py here applog

read_window
cat "$scratch/read" >>"$scratch/log"
grep -qx "button 发送到手机… disabled" "$scratch/read" || fail "with nothing to send, the send button reads as enabled"
grep -qx "button 选择文件… enabled" "$scratch/read" || fail "the choose button is not read as enabled"

read_window "$scratch"/files/*
cat "$scratch/read" >>"$scratch/log"
grep -qx "end" "$scratch/read" || fail "the reader did not reach the window"
grep -qx "button 发送到手机… enabled" "$scratch/read" || fail "with files pending, the send button reads as disabled"
grep -qx "heading 待发送 · 12 项" "$scratch/read" || fail "the pending list's title is not a heading"
grep -qx "scrollbar 待发送 · 12 项" "$scratch/read" || fail "the pending list's scroll bar is not named after it"
! grep -qx "label-empty" "$scratch/read" || fail "a label with nothing to say"
echo "ok: disabled and enabled states, the heading and the scroll bar's name read over AT-SPI"
