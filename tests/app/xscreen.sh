# An X screen of the test's own for the real application, with a scratch home; sourced, POSIX sh.
# Sets scratch, DISPLAY and the session's variables; `pid` names the application once started,
# and both it and the screen go when the test ends. `fail` prints the application's log.

# Debian's Python, which python3-xlib belongs to, whatever else is first on the PATH.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" -c 'import Xlib.ext.xtest' 2>/dev/null || { echo "python3-xlib missing: run scripts/setup.sh" >&2; exit 1; }
drive() { "$py" "$here/xdrive.py" "$@"; }

# start_x_screen NAME WIDTHxHEIGHT
start_x_screen() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/quindle-$1-XXXXXX")
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "$2x24" 3>"$scratch/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    [ -s "$scratch/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$scratch/display")"
    export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=xcb
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quindle-test-bus
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

scratch= xvfb= pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    [ -n "$scratch" ] && rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    cat "$scratch/log" >&2 2>/dev/null || true
    exit 1
}
