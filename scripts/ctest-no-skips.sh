#!/usr/bin/env bash
# Runs ctest in the build folder $1 with the remaining arguments and fails when a test
# failed, or was skipped for anything but a reason on the list below. Every skip that is
# let through is printed with its reason.
set -euo pipefail
build=$1
shift

# test name | pattern its skip reason must match | why the skip can be right
allowed=(
  "receiver_netns_tests|network namespace|a container without the right to make network namespaces"
  "receiver_netns_tests|veth pair|a container whose kernel has no veth"
  "service_netns_tests|network namespace|a container without the right to make network namespaces"
  "service_netns_tests|veth pair|a container whose kernel has no veth"
  "share_netns_tests|network namespace|a container without the right to make network namespaces"
  "share_netns_tests|veth pair|a container whose kernel has no veth"
  "browser_copy_lan|network namespace|a container without the right to make network namespaces"
  "browser_copy_lan|veth pair|a container whose kernel has no veth"
  "browser_link_down|network namespace|a container without the right to make network namespaces"
  "app_quit_while_sharing|network namespace|a container without the right to make network namespaces"
  "app_close_while_receiving|network namespace|a container without the right to make network namespaces"
  "fault_tests|no 1 MiB file system to fill|a container without the right to mount a tmpfs"
  "fault_tests|no ramfs to receive into|a container without the right to mount a ramfs"
  "fault_tests|tmpfs cannot be mounted|a container without the right to mount a tmpfs"
  "fault_tests|ramfs cannot be mounted|a container without the right to mount a ramfs"
  "fault_tests|no mount namespace of our own|a container without the right to make mount namespaces"
  "fault_tests|mounts cannot be made private|a container without the right to make mount namespaces"
  "fault_tests|no exFAT drive|a container without loop devices, FUSE or mount namespaces"
)

skips=$PWD/$build/skips.log
: >"$skips"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
(cd "$build" && QUINDLE_SKIP_LOG=$skips ctest "$@") | tee "$log" || status=$?

bad=0
while read -r name; do
    reasons=$(grep "^$name: " "$skips" || true)
    if [ -z "$reasons" ]; then
        echo "ctest-no-skips: $name was skipped without a reason" >&2
        bad=1
        continue
    fi
    while IFS= read -r line; do
        reason=${line#"$name: "}
        ok=0
        for entry in "${allowed[@]}"; do
            IFS='|' read -r test pattern why <<<"$entry"
            if [ "$test" = "$name" ] && grep -q -- "$pattern" <<<"$reason"; then
                echo "ctest-no-skips: allowed skip ($why): $line"
                ok=1
                break
            fi
        done
        if [ "$ok" = 0 ]; then
            echo "ctest-no-skips: skip not on the allow-list: $line" >&2
            bad=1
        fi
    done <<<"$reasons"
done < <(sed -nE 's/.*Test +#[0-9]+: ([^ ]+) .*\*\*\*Skipped.*/\1/p' "$log")

[ "$status" -eq 0 ] || exit "$status"
exit "$bad"
