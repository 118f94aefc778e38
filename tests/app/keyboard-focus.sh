#!/bin/sh
# Keyboard only, on a real X screen, the way a person without a mouse meets the window: with
# files pending, every stop of the Tab order shows a mark (the window's picture differs from
# the stop before), and the order comes round again.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/process.sh"

. "$here/xscreen.sh"
start_x_screen keys 1366x768
mkdir -p "$scratch/files"
# More files than the list shows at once, so the Tab order also runs through rows out of view.
files=8
for i in $(seq "$files"); do echo "$i" >"$scratch/files/file $i.txt"; done

"$quindle" "$scratch"/files/* >"$scratch/log" 2>&1 &
pid=$!
window=$(drive wait Quindle 30 "$pid") || fail "no main window"
# A click on bare background, as a person does to bring a window forward; no window manager
# here hands it the keyboard otherwise.
drive click "$window" 4 200
unmarked=$(drive picture "$window")

# Round the order until a picture comes again: the list may have scrolled meanwhile, so the
# first stop need not look as it did the first time. Each stop is compared with the one before,
# as the window test compares each control with and without its focus: a press that changes
# nothing moved the focus between two stops that show none. Until the list scrolls, a stop
# without a mark also looks as the window did with focus nowhere.
stops=0 seen=" " picture=$unmarked
for _ in $(seq 60); do
    drive key "$window" Tab
    previous=$picture
    picture=$(drive picture "$window" "$previous")
    [ "$picture" != "$previous" ] || fail "Tab stop $((stops + 1)) changed nothing on screen"
    [ "$picture" != "$unmarked" ] || fail "Tab stop $((stops + 1)) shows no focus mark"
    case $seen in *" $picture "*) break ;; esac
    seen="$seen$picture "
    stops=$((stops + 1))
done
[ "$stops" -lt 60 ] || fail "the Tab order never came round in 60 presses"
# Both direction tabs, the choose, clear and send buttons, and a remove button on every row.
[ "$stops" -ge $((files + 5)) ] || fail "only $stops Tab stops"
echo "ok: $stops Tab stops, each with a visible focus mark"
