#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite with one CTest
# summary, then the Debian package built and checked, then the hardening jobs of
# scripts/harden.sh (sanitizers, a minute of fuzzing). QUINDLE_QUICK=1 stops after the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bash scripts/ctest-no-skips.sh build --output-on-failure --timeout 600
[ "${QUINDLE_QUICK:-0}" = 1 ] && exit 0
deb=$(bash scripts/package.sh)
bash tests/package/check-deb.sh "$deb"
bash scripts/harden.sh --no-setup
