#!/bin/sh
# The window as a screen reader reads it over AT-SPI, on an X screen and a session bus of its own:
# with nothing to send, "发送到手机…" is disabled; with twelve files it is enabled, the list's title
# is a heading, its scroll bar is named after it, and no label is empty; while the share window is
# open, the controls it holds still read as disabled. Runs in a network namespace of its own, where
# en0 holds the only LAN address a share can offer; skipped (77) where one cannot be made.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/process.sh"

probe=${ITEM_POINT_BINARY:?ITEM_POINT_BINARY must name the app_item_point executable}
test_name=app_screen_reader
. "$here/../support/netns.sh"
enter_netns "$@"
. "$here/xscreen.sh"
"$py" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi missing: run scripts/setup.sh" >&2; exit 1; }
lan_adapter 192.168.77.5
start_x_screen reader 1366x768
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$scratch/files"
for i in $(seq 12); do echo "$i" >"$scratch/files/file $i.txt"; done

# read FILES...: what the reader finds in a window started with FILES, into $scratch/read; with
# $share set, once the send button was clicked and the share window is up.
read_window() {
    dbus-run-session -- sh -c '
        "$0" "$@" >>"$applog" 2>&1 &
        app=$!
        if [ -n "$share" ]; then
            window=$("$py" "$here/xdrive.py" wait Quindle 30 "$app")
            for _ in $(seq 50); do
                [ "$("$py" "$here/xdrive.py" count-mapped "$app")" -ge 2 ] && break
                "$py" "$here/xdrive.py" click "$window" $share
                sleep 0.3
            done
        fi
        timeout 60 "$py" "$here/atspi-read.py" "$app" 30
        kill "$app"
    ' "$quindle" "$@" >"$scratch/read" 2>>"$scratch/log" || true
}
applog="$scratch/application.log"
share=
export py here applog share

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

share=$("$probe" sendButton 12) || fail "cannot place the send button"
read_window "$scratch"/files/*
cat "$scratch/read" >>"$scratch/log"
grep -qx "end" "$scratch/read" || fail "the reader did not reach the window with its share open"
for control in "选择文件…" "清空" "粘贴文字" "发送到手机…" "移除 file 1.txt"; do
    grep -qx "button $control disabled" "$scratch/read" || fail "with the share open, $control does not read as disabled"
done
echo "ok: disabled and enabled states, the heading and the scroll bar's name read over AT-SPI"
