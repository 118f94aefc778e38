#!/bin/sh
# Keyboard only, on a real X screen, the way a person without a mouse meets the window: with
# files pending, every stop of the Tab order shows a mark (the window's picture differs from
# the one with focus nowhere), and the order comes round again.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/process.sh"

# Debian's Python, which python3-xlib belongs to, whatever else is first on the PATH.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" -c 'import Xlib.ext.xtest' 2>/dev/null || { echo "python3-xlib missing: run scripts/setup.sh" >&2; exit 1; }
drive() { "$py" "$here/xdrive.py" "$@"; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quindle-keys-XXXXXX")
xvfb= pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    cat "$scratch/log" >&2 2>/dev/null || true
    exit 1
}

Xvfb -displayfd 3 -nolisten tcp -screen 0 1366x768x24 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$scratch/display")"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=xcb
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quindle-test-bus
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$scratch/files"
chmod 700 "$XDG_RUNTIME_DIR"
# More files than the list shows at once, so the Tab order also runs through rows out of view.
files=8
for i in $(seq "$files"); do echo "$i" >"$scratch/files/file $i.txt"; done

"$quindle" "$scratch"/files/* >"$scratch/log" 2>&1 &
pid=$!
window=$(drive wait Quindle 30) || fail "no main window"
# A click on bare background, as a person does to bring a window forward; no window manager
# here hands it the keyboard otherwise.
drive click "$window" 4 200
unmarked=$(drive picture "$window")

# Round the order until a picture comes again: the list may have scrolled meanwhile, so the
# first stop need not look as it did the first time.
stops=0 seen=" " picture=
for _ in $(seq 60); do
    drive key "$window" Tab
    picture=$(drive picture "$window" "${picture:-$unmarked}")
    [ "$picture" != "$unmarked" ] || fail "Tab stop $((stops + 1)) shows no focus mark"
    case $seen in *" $picture "*) break ;; esac
    seen="$seen$picture "
    stops=$((stops + 1))
done
[ "$stops" -lt 60 ] || fail "the Tab order never came round in 60 presses"
# Both direction tabs, the choose, clear and send buttons, and a remove button on every row.
[ "$stops" -ge $((files + 5)) ] || fail "only $stops Tab stops"
echo "ok: $stops Tab stops, each with a visible focus mark"
