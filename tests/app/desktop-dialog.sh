#!/bin/sh
# The open panel on a real X screen: under GNOME, with Qt's GTK platform theme installed, "选择文件…"
# opens GTK's own file chooser; on a desktop without a dialog of its own it opens Qt's, which
# takes files and folders together.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
probe=${ITEM_POINT_BINARY:?ITEM_POINT_BINARY must name the app_item_point executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xscreen.sh"

start_x_screen dialog 1280x1024
# GTK keeps its settings in memory, with no dconf service on the test's bus.
export GSETTINGS_BACKEND=memory
point=$("$probe" chooseButton 0) || fail "cannot place the choose button"

# open_panel DESKTOP: starts Quindle on that desktop, clicks the button and prints the roles of
# the windows it then shows.
open_panel() {
    XDG_CURRENT_DESKTOP=$1 "$quindle" >"$scratch/log" 2>&1 &
    pid=$!
    window=$(drive wait Quindle 30 "$pid") || fail "$1: no main window"
    for _ in $(seq 100); do
        [ "$(drive count-mapped "$pid")" -ge 2 ] && break
        drive click "$window" $point
        sleep 0.2
    done
    [ "$(drive count-mapped "$pid")" -ge 2 ] || fail "$1: no dialog opened"
    drive roles "$pid"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

roles=$(open_panel GNOME)
echo "$roles" | grep -qx GtkFileChooserDialog ||
    fail "under GNOME the dialog is not GTK's (is qt6-gtk-platformtheme installed?): $roles"
roles=$(open_panel X-Generic)
echo "$roles" | grep -q GtkFileChooserDialog && fail "without a desktop dialog GTK's opened: $roles"
echo "desktop dialog: GTK's under GNOME, Qt's elsewhere"
