# Sourced by a shell test that runs in a network namespace of its own, after it sets test_name
# (its name in the suite's skip log).

# Ends the test as skipped (77), with the reason where the test command reads it.
skip() {
    echo "SKIP: $1"
    [ -z "${QUINDLE_SKIP_LOG:-}" ] || echo "$test_name: $1" >>"$QUINDLE_SKIP_LOG"
    exit 77
}

# Runs the calling script again, with its arguments, in a fresh network namespace that lives
# exactly as long as that run; returns at once inside it. Skips where none can be made.
enter_netns() {
    [ -z "${QUINDLE_IN_NETNS:-}" ] || return 0
    command -v unshare >/dev/null 2>&1 || { echo "unshare missing" >&2; exit 1; }
    unshare --net true 2>/dev/null || skip "cannot create a network namespace"
    QUINDLE_IN_NETNS=1 exec unshare --net sh "$0" "$@"
}

# Inside the namespace: loopback up and a wired LAN adapter en0 (a veth pair with en1) holding
# ADDRESS/24, the only LAN address the program can find.
lan_adapter() {
    ip link set lo up
    ip link add en0 type veth peer name en1
    ip address add "$1/24" dev en0
    ip link set en0 up
    ip link set en1 up
}
