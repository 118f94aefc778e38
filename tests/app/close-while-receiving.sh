#!/bin/sh
# The desktop application closed in the middle of an upload, on a real X screen: the receiver is
# started with the mouse, its address read from the QR code as a phone reads it, and a file sent
# slowly with curl. Closing the window asks first; "继续传输" keeps it running and the file comes
# whole, and "退出" in the middle of the next file quits with status 0 and cuts that one off. Runs in a
# network namespace of its own, where en0 holds the only LAN address; skipped (77) where one cannot
# be made.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
probe=${ITEM_POINT_BINARY:?ITEM_POINT_BINARY must name the app_item_point executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/process.sh"
lan=192.168.77.5

test_name=app_close_while_receiving
. "$here/../support/netns.sh"
enter_netns "$@"
. "$here/xscreen.sh"
. "$here/receiving.sh"

lan_adapter "$lan"

start_x_screen receive 1280x1024
tab=$("$probe" receiveTab 0) || fail "cannot place the receive tab"
start=$("$probe" receiverButton 0 receive) || fail "cannot place the receiver's button"
keep=$("$probe" keepTransferringButton 1 closing) || fail "cannot place the keep button"
quit=$("$probe" quitAnywayButton 1 closing) || fail "cannot place the quit button"
question="正在接收 1 个文件，退出会中断传输。"
# 8 MB at 2 MB/s: long enough to close the window in its middle.
head -c 8000000 /dev/urandom >"$scratch/clip.mov"

"$quindle" >"$scratch/log" 2>&1 &
pid=$!
window=$(drive wait Quindle 30 "$pid") || fail "no main window"
address=$(start_receiving "$window" "$tab" "$start" "$lan")
[ -n "$address" ] || fail "no upload address in the window's code"

# send N: the file, slowly, under the name clip-N.mov; the answer's status goes to status-N.
send() {
    curl -s -o /dev/null -w '%{http_code}' --max-time 60 --limit-rate 2M -H 'Expect:' -T "$scratch/clip.mov" \
        -X POST "${address}upload?name=clip-$1.mov" >"$scratch/status-$1" 2>/dev/null || true
}
# Waits until the phone's upload is under way: its connection is up and a moment has passed
# for the window to show its row.
under_way() {
    port=${address#http://$lan:}
    port=${port%%/*}
    for _ in $(seq 100); do
        [ -n "$(ss -Htn state established "( sport = :$port )")" ] && break
        sleep 0.1
    done
    sleep 1
}
ask() {
    drive close "$window"
    drive wait "$question" 10 "$pid" && return 0
    kill -0 "$pid" 2>/dev/null && echo "no question came up" >&2 || echo "the window quit without asking" >&2
    return 1
}

send 1 &
phone=$!
under_way
guard=$(ask) || fail "closing in the middle of an upload did not ask"
drive click "$guard" $keep
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "quit after going on"
wait "$phone" || true
[ "$(cat "$scratch/status-1")" = 201 ] || fail "the upload did not come whole after going on: $(cat "$scratch/status-1")"
cmp -s "$scratch/clip.mov" "$HOME/Downloads/Quindle/clip-1.mov" || fail "the stored file differs"
echo "ok: 继续传输 keeps the upload going to its end"

send 2 &
phone=$!
under_way
guard=$(ask) || fail "closing in the middle of the second upload did not ask"
drive click "$guard" $quit
await_exit "$pid" || fail "still running 15 seconds after 退出"
pid=
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
wait "$phone" || true
[ "$(cat "$scratch/status-2")" != 201 ] || fail "the second upload was answered as saved"
echo "ok: 退出 quits in the middle of an upload with status 0"
