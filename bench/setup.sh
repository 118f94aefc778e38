#!/usr/bin/env bash
# Installs, only where missing, the Debian packages that only the benchmarks need:
# nginx (the WebDAV and the static peer), bsdtar (the zip limit), perf and valgrind
# (for finding where time goes) and Python with matplotlib (the driver and its
# picture). Building Quindle itself needs scripts/setup.sh.
set -euo pipefail

packages=(nginx linux-perf valgrind python3 libarchive-tools python3-matplotlib)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# The nginx package would start a system-wide server on port 80; the bench runs its
# own on loopback only, so service starts are held back while installing.
policy=/usr/sbin/policy-rc.d
added_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
  "${sudo_cmd[@]}" chmod 755 "$policy"
  added_policy=1
fi
remove_policy() { [ "$added_policy" -eq 0 ] || "${sudo_cmd[@]}" rm -f "$policy"; }
trap remove_policy EXIT

echo "bench setup: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
