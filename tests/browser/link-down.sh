#!/bin/sh
# The upload page across a real link: `quindle receive` in one network namespace, the browser in
# another, a veth pair between them shaped so a large upload takes several seconds. The browser's
# side of the link goes down mid-upload for longer than the receiver's idle time-out; the checks
# are in link-down.netns.mjs. Skipped (77) where a network namespace cannot be made.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
receiver_address=10.201.64.1
browser_address=10.201.64.2

test_name=browser_link_down
. "$here/../support/netns.sh"
# The locked playwright-core, installed while the machine's network is still in reach.
[ -n "${QUINDLE_IN_NETNS:-}" ] || sh "$here/run-node-test.sh" --version >/dev/null
enter_netns "$@"

# The browser's namespace is held by a sleeper, ended on every way out; bounded in case it is not.
unshare --net sleep 300 &
holder=$!
trap 'kill "$holder" 2>/dev/null || true' EXIT
own=$(readlink /proc/self/ns/net)
for _ in $(seq 100); do
    [ "$(readlink "/proc/$holder/ns/net")" != "$own" ] && break
    sleep 0.05
done
[ "$(readlink "/proc/$holder/ns/net")" != "$own" ] || { echo "FAIL: no namespace for the browser" >&2; exit 1; }
in_browser_ns() { nsenter --net="/proc/$holder/ns/net" "$@"; }

ip link set lo up
ip link add qrecv type veth peer name qphone netns "/proc/$holder/ns/net"
ip address add "$receiver_address/24" dev qrecv
ip link set qrecv up
in_browser_ns ip link set lo up
in_browser_ns ip address add "$browser_address/24" dev qphone
in_browser_ns ip link set qphone up
# The phone's uplink: 64 MiB take about 13 s.
in_browser_ns tc qdisc add dev qphone root tbf rate 40mbit burst 32kbit latency 400ms
link_up() { in_browser_ns ip -br link show qphone | grep -q ' UP '; }
for _ in $(seq 100); do
    link_up && break
    sleep 0.05
done
link_up || { echo "FAIL: the link never came up" >&2; exit 1; }

cd "$here"
in_browser_ns env QUINDLE_RECEIVER_NETNS="/proc/$$/ns/net" QUINDLE_RECEIVER_ADDRESS="$receiver_address" \
    QUINDLE_LINK=qphone node --test link-down.netns.mjs
