#!/bin/sh
# The renderer the window picks on a screen without a GPU, as Xvfb's (Mesa's llvmpipe draws its
# OpenGL): Qt Quick's software one, which redraws only what changed; a renderer the user names
# stands.
set -eu

quindle=${QUINDLE_BINARY:?QUINDLE_BINARY must name the quindle executable}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xscreen.sh"
start_x_screen scenegraph 1280x1024

# renderer [VARIABLE=VALUE]: starts the window and prints the scene graph's report of its renderer.
renderer() {
    env "$@" QSG_INFO=1 "$quindle" >"$scratch/log" 2>&1 &
    pid=$!
    drive wait Quindle 30 "$pid" >/dev/null || fail "no main window"
    grep -E "Loading backend|Using QRhi with backend" "$scratch/log" || fail "no renderer reported"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

found=$(renderer QUINDLE_SCENE=default)
echo "$found" | grep -q "Loading backend software" || fail "on llvmpipe the window renders with: $found"
found=$(renderer QSG_RHI_BACKEND=opengl)
echo "$found" | grep -q "Using QRhi with backend OpenGL" || fail "the renderer the user named was not kept: $found"
echo "ok: software renderer where OpenGL is drawn by the processor, the user's choice kept"
