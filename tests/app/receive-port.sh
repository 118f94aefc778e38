#!/bin/sh
# The window keeps its receiver's port from one run to the next: receiving is started with a
# click on a real X screen, the window is closed and opened again, and the second run listens on
# the first's port; with another program holding that port, a third run takes another and keeps
# that one. Runs in a network namespace of its own, where en0 holds the only LAN address;
# skipped (77) where one cannot be made.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
probe=${ITEM_POINT_BINARY:?ITEM_POINT_BINARY must name the app_item_point executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/process.sh"
lan=192.168.77.5

test_name=app_receive_port
. "$here/../support/netns.sh"
enter_netns "$@"
. "$here/xscreen.sh"

lan_adapter "$lan"

start_x_screen port 1280x1024
tab=$("$probe" receiveTab 0) || fail "cannot place the receive tab"
button=$("$probe" receiverButton 0 receive) || fail "cannot place the receive button"
settings="$HOME/.config/quindle/quindle.conf"

# The port the application listens on at the LAN address, once it does.
receiver_port() {
    ss -Hltnp "src $lan" | awk -v pid="pid=$pid," 'index($0, pid) { n = split($4, a, ":"); print a[n]; exit }'
}

# Opens the window, starts receiving and prints the port it listens on; closes it again.
run_once() {
    "$quindle" >"$scratch/log" 2>&1 &
    pid=$!
    port=
    # The window may be made anew once while it opens, and a click before it takes input is lost:
    # both are tried again, and a start that comes late is seen by the next look.
    for _ in $(seq 20); do
        window=$(drive wait Quindle 30 "$pid") || fail "no main window"
        drive click "$window" $tab 2>/dev/null || continue
        drive click "$window" $button 2>/dev/null || continue
        for _ in $(seq 20); do
            port=$(receiver_port)
            [ -n "$port" ] && break 2
            sleep 0.1
        done
    done
    [ -n "$port" ] || fail "receiving never started"
    drive close "$window"
    await_exit "$pid" || fail "still running 15 seconds after closing"
    pid=
    [ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
    echo "$port"
}

first=$(run_once)
grep -qx "port=$first" "$settings" || fail "the port $first is not in $settings"
second=$(run_once)
[ "$second" = "$first" ] || fail "the second run listens on $second, not on $first"
echo "ok: the second run listens on the first's port $first"

"$py" -c '
import socket, sys, time
s = socket.socket()
s.bind((sys.argv[1], int(sys.argv[2])))
s.listen()
time.sleep(60)
' "$lan" "$first" &
holder=$!
for _ in $(seq 50); do
    ss -Hltn "src $lan:$first" | grep -q . && break
    sleep 0.1
done
third=$(run_once)
kill "$holder"
[ "$third" != "$first" ] || fail "the third run shares the held port $first"
grep -qx "port=$third" "$settings" || fail "the new port $third is not kept in $settings"
echo "ok: with $first held, the third run listens on $third and keeps it"
