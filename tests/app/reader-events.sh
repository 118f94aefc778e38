#!/bin/sh
# What a screen reader hears while a file arrives, over AT-SPI on an X screen and a session bus of
# the test's own: the upload's row changes in place a few times a second, so the window sends a
# handful of events a second, not a rebuilt list's hundred and more. The receiver is started with
# the mouse and its address read from the QR code. Runs in a network namespace of its own, where
# en0 holds the only LAN address; skipped (77) where one cannot be made.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
probe=${ITEM_POINT_BINARY:?ITEM_POINT_BINARY must name the app_item_point executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/process.sh"
lan=192.168.77.5

test_name=app_reader_events
. "$here/../support/netns.sh"
enter_netns "$@"
. "$here/xscreen.sh"
"$py" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi missing: run scripts/setup.sh" >&2; exit 1; }

lan_adapter "$lan"
start_x_screen events 1280x1024
tab=$("$probe" receiveTab 0) || fail "cannot place the receive tab"
start=$("$probe" receiverButton 0 receive) || fail "cannot place the receiver's button"
# 12 MB at 2 MB/s: six seconds of a row moving, of which four are counted.
head -c 12000000 /dev/urandom >"$scratch/clip.mov"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 quindle here py scratch tab start lan

dbus-run-session -- sh -c '
    "$quindle" >"$scratch/log" 2>&1 &
    pid=$!
    window=$("$py" "$here/xdrive.py" wait Quindle 30 "$pid") || { echo "no main window" >"$scratch/events"; exit 0; }
    . "$here/receiving.sh"
    address=$(start_receiving "$window" "$tab" "$start" "$lan")
    [ -n "$address" ] || { echo "no address" >"$scratch/events"; kill "$pid"; exit 0; }
    curl -s -o /dev/null --max-time 30 --limit-rate 2M -H "Expect:" -T "$scratch/clip.mov" \
        -X POST "${address}upload?name=clip.mov" &
    phone=$!
    sleep 1.5
    timeout 60 "$py" "$here/atspi-events.py" "$pid" 4 >"$scratch/events"
    wait "$phone" || true
    kill "$pid"
' 2>>"$scratch/log"
heard=$(tail -n 1 "$scratch/events")
case $heard in *[!0-9]*|"") fail "no count: $(cat "$scratch/events")" ;; esac
[ -s "$HOME/Downloads/Quindle/clip.mov" ] || fail "the file did not arrive while the reader listened"
# Two changes a second of a row's numbers, each a few properties: far below a rebuilt list's 150 a second.
[ "$heard" -le 60 ] || fail "$heard events in 4 seconds of one upload"
echo "ok: $heard events in 4 seconds of one upload"
