#!/usr/bin/env bash
# The one command of the benchmarks: installs what is missing, builds quindle and
# the bench programs into build-bench/ (or $BUILD_DIR), waits for a quiet machine
# and runs every measurement. Extra arguments go to bench.py (see --help there),
# e.g. a quick try with small sizes:
#   bash bench/run.sh --runs 1 --large-mib 64 --small-count 20 --parallel-mib 16 \
#        --memory-mib 64 --memory-uploads 2 --wait-quiet 0
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-bench}

bash scripts/setup.sh
bash bench/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINDLE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target quindle quindle-bench-client quindle-bench-limit-reader \
  quindle-bench-limit-files quindle-bench-download app_receiving_window

mkdir -p bench/results
exec /usr/bin/python3 bench/bench.py --build "$build" --out bench/results/latest --wait-quiet 30 "$@"
