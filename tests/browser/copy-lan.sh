#!/bin/sh
# The download page's copy button as a phone on the LAN meets it: `quindle send --text` on an
# address of a network namespace the test makes, not on loopback, so the browser itself treats
# the page as not secure and withholds the asynchronous clipboard. The checks are in
# copy-lan.netns.mjs. Skipped (77) where a network namespace cannot be made.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
address=10.201.65.1

skip() {
    echo "SKIP: $1"
    [ -z "${QUINDLE_SKIP_LOG:-}" ] || echo "browser_copy_lan: $1" >>"$QUINDLE_SKIP_LOG"
    exit 77
}

if [ -z "${QUINDLE_IN_NETNS:-}" ]; then
    command -v unshare >/dev/null 2>&1 || { echo "unshare missing" >&2; exit 1; }
    unshare --net true 2>/dev/null || skip "cannot create a network namespace"
    # The locked playwright-core, installed while the machine's network is still in reach.
    sh "$here/run-node-test.sh" --version >/dev/null
    # The namespace lives exactly as long as this shell.
    QUINDLE_IN_NETNS=1 exec unshare --net sh "$0" "$@"
fi

ip link set lo up
# A LAN address of this namespace alone, on one end of a veth pair.
ip link add qlan type veth peer name qlan-peer || skip "no veth pair in this kernel"
ip address add "$address/24" dev qlan
ip link set qlan up
ip link set qlan-peer up

cd "$here"
QUINDLE_LAN_ADDRESS="$address" exec node --test copy-lan.netns.mjs
