# What the shell tests do with the process under test; sourced, POSIX sh.

# Makes the test's scratch folder in `scratch`; when the test ends, the process `pid` names is
# killed and the folder goes. NAME tells the folders of the tests apart.
start_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/quindle-$1-XXXXXX")
    pid=
    trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi; rm -rf "$scratch"' EXIT
}

# Says why the test failed and what the process wrote to its terminal file.
fail() {
    echo "FAIL: $*" >&2
    echo "--- terminal:" >&2
    cat "$scratch/terminal" >&2 || true
    exit 1
}

# Prints the first address the process wrote to its terminal file, waiting up to 15 seconds;
# fails when none came.
first_address() {
    for _ in $(seq 150); do
        line=$(grep -m1 '^http://' "$1" || true)
        if [ -n "$line" ]; then
            echo "$line"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits up to 15 seconds for the process to end and sets exit_status to its status; fails
# when it is still running.
await_exit() {
    for _ in $(seq 150); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then return 1; fi
    exit_status=0
    wait "$1" || exit_status=$?
}
