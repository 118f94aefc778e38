#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with one summary.
# The sanitizer and fuzzing jobs live in scripts/harden.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build
ctest --output-on-failure --timeout 600
