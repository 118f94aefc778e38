#!/bin/sh
# The notification tests on an X screen of their own, where the notification daemon they start
# draws what the window asks it to show.
set -eu

tests=${NOTIFICATION_TESTS:?NOTIFICATION_TESTS must name the app_notification_tests executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xscreen.sh"
start_x_screen notify 1280x1024
# The tests watch the window's requests to the window manager with the X driver.
export XDRIVE_PYTHON="$py" XDRIVE_SCRIPT="$here/xdrive.py"
status=0
"$tests" "$@" || status=$?
exit "$status"
