#!/bin/sh
# The real window on an X screen whose desktop keeps a panel: at scale 1.5 on 1920 x 1080 with
# 48 pixels taken at the bottom, the window opens within the 1920 x 1032 left. Then the keyboard
# alone opens the 文件 menu, with F10 and with Alt+F (the window changes), and Escape closes it.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/process.sh"

. "$here/xscreen.sh"
start_x_screen room 1920x1080
drive workarea 1920 1032 >"$scratch/workarea" &
for _ in $(seq 50); do [ -s "$scratch/workarea" ] && break; sleep 0.1; done
[ -s "$scratch/workarea" ] || fail "the work area was not set"

QT_SCALE_FACTOR=1.5 "$quindle" >"$scratch/log" 2>&1 &
pid=$!
window=$(drive wait Quindle 30) || fail "no main window"
size=$(drive size "$window")
height=${size#* }
width=${size% *}
[ "$height" -le 1032 ] || fail "the window opened $height pixels tall, with 1032 left by the panel"
[ "$width" -le 1920 ] || fail "the window opened $width pixels wide"
# Not shrunk further than the room asks: it takes the whole height that is left.
[ "$height" -ge 1020 ] || fail "the window opened only $height pixels tall"
echo "ok: opened at ${width}x$height within 1920x1032"

drive click "$window" 6 300
for chord in F10 Alt_L+f; do
    before=$(drive picture "$window")
    drive key "$window" "$chord"
    opened=$(drive picture "$window" "$before")
    [ "$opened" != "$before" ] || fail "$chord opened no menu"
    drive key "$window" Escape
    closed=$(drive picture "$window" "$opened")
    [ "$closed" != "$opened" ] || fail "Escape did not close the menu $chord opened"
    echo "ok: $chord opens the menu, Escape closes it"
done
