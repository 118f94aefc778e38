#!/bin/sh
# The download page's copy button as a phone on the LAN meets it: `quindle send --text` on an
# address of a network namespace the test makes, not on loopback, so the browser itself treats
# the page as not secure and withholds the asynchronous clipboard. The checks are in
# copy-lan.netns.mjs. Skipped (77) where a network namespace cannot be made.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
address=10.201.65.1

test_name=browser_copy_lan
. "$here/../support/netns.sh"
# The locked playwright-core, installed while the machine's network is still in reach.
[ -n "${QUINDLE_IN_NETNS:-}" ] || sh "$here/run-node-test.sh" --version >/dev/null
enter_netns "$@"

ip link set lo up
# A LAN address of this namespace alone, on one end of a veth pair.
ip link add qlan type veth peer name qlan-peer || skip "no veth pair in this kernel"
ip address add "$address/24" dev qlan
ip link set qlan up
ip link set qlan-peer up

cd "$here"
QUINDLE_LAN_ADDRESS="$address" exec node --test copy-lan.netns.mjs
