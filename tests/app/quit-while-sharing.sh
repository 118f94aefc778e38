#!/bin/sh
# The desktop application quit while a share is open: a file is opened with it, the send
# button is clicked on a real X screen, and once the share listens the process is ended by
# SIGTERM, by SIGINT, or by closing its main window. Each time it must exit 0 (no crash, no
# core) with the share's address refusing connections; closing asks first, and only "退出" quits. Runs in a network namespace of its
# own, where en0 holds the only LAN address; skipped (77) where one cannot be made.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
probe=${ITEM_POINT_BINARY:?ITEM_POINT_BINARY must name the app_item_point executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/process.sh"
lan=192.168.77.5

test_name=app_quit_while_sharing
. "$here/../support/netns.sh"
enter_netns "$@"
. "$here/xscreen.sh"

lan_adapter "$lan"

start_x_screen quit 1280x1024
echo hello >"$scratch/photo.jpg"

# Where the send button lies with one file pending, measured on this same screen.
point=$("$probe" sendButton 1) || fail "cannot place the send button"
# And the two buttons of the dialog that closing the window raises while the file is offered.
keep=$("$probe" keepTransferringButton 1 closing) || fail "cannot place the keep button"
quit=$("$probe" quitAnywayButton 1 closing) || fail "cannot place the quit button"
question="正在发送到手机，退出会中断传输。"

# The port the share listens on at the LAN address, once it does.
share_port() {
    ss -Hltn "src $lan" | awk '{ n = split($4, a, ":"); print a[n]; exit }'
}
answers() {
    curl -s --max-time 5 -o /dev/null "http://$lan:$1/"
}

for ending in TERM INT close; do
    "$quindle" "$scratch/photo.jpg" >"$scratch/log" 2>&1 &
    pid=$!
    # This run's window, not one of a probe that may still be going.
    window=$(drive wait Quindle 30 "$pid") || fail "$ending: no main window"
    port=
    for _ in $(seq 100); do
        drive click "$window" $point
        for _ in $(seq 10); do
            port=$(share_port)
            [ -n "$port" ] && break 2
            sleep 0.1
        done
    done
    [ -n "$port" ] || fail "$ending: the share never started"
    answers "$port" || fail "$ending: the share does not answer"
    # The share window is up beside the main one.
    for _ in $(seq 100); do
        [ "$(drive count-mapped "$pid")" -ge 2 ] && break
        sleep 0.1
    done
    [ "$(drive count-mapped "$pid")" -ge 2 ] || fail "$ending: no share window"

    case $ending in
    close)
        # Closing asks first, in a window of its own: "继续传输" goes on with the share, "退出" quits.
        drive close "$window"
        guard=$(drive wait "$question" 10 "$pid") || fail "close: quit or closed without asking"
        drive click "$guard" $keep
        sleep 0.5
        kill -0 "$pid" 2>/dev/null || fail "close: quit after going on"
        answers "$port" || fail "close: the share ended after going on"
        # Asked again; a close that comes while the question is still going away is blocked by it.
        guard=
        for _ in $(seq 5); do
            drive close "$window"
            guard=$(drive wait "$question" 2 "$pid") && break
        done
        [ -n "$guard" ] || fail "close: did not ask again"
        drive click "$guard" $quit
        ;;
    *) kill -"$ending" "$pid" ;;
    esac
    await_exit "$pid" || fail "$ending: still running 15 seconds later"
    pid=
    [ "$exit_status" -eq 0 ] || fail "$ending: exit status $exit_status"
    if answers "$port"; then fail "$ending: the share's address still answers"; fi
    echo "ok: $ending while sharing ends with status 0 and a dead address"
done
