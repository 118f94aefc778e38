#!/usr/bin/env bash
# The hardening jobs, each with its own build folder and summary: the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded parts under ThreadSanitizer, and
# a short run of the upload fuzzer from its corpus. Every job runs; any failure fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
failed=()

# Runs one job in a subshell that stops at its first failing step, and notes the failure.
job() {
    local name=$1
    shift
    set +e
    (
        set -e
        "$@"
    )
    local status=$?
    set -e
    [ "$status" -eq 0 ] || failed+=("$name")
}

[ "${1:-}" = --no-setup ] || bash scripts/setup.sh

# The browser drives the page, not the server's memory; it stays out of the sanitizer runs. So
# does the test on a real X screen: the X platform's own libxkbcommon-x11 trips the strict string
# checks before any of Quindle runs, and the same quit is checked offscreen under ASan
# (ShareWindowTest.QuittingCancelsTheShareAndTakesItsWindowAtOnce).
# Full stacks on every allocation let the few suppressions of Qt's own caches match.
asan() {
    BUILD_DIR=build-asan bash scripts/build.sh -DQUINDLE_SANITIZE=address,undefined
    ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:strict_string_checks=1 \
        LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        bash scripts/ctest-no-skips.sh build-asan --output-on-failure --timeout 900 --label-exclude 'browser|x11'
}

# Only what runs on more than one thread is worth the slow build: the network layer, the
# upload connection, the receiver with its work queue and main thread, its faults, the
# download server of the share and the share session that hands its counts to the main
# thread. The share window stays out: Qt Quick's own thread pools trip ThreadSanitizer in
# frames it cannot name. A regex that matches nothing is an error, not a pass.
tsan() {
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINDLE_SANITIZE=thread >/dev/null
    cmake --build build-tsan -j"$(nproc)" --target tests/core/all tests/upload/all tests/receiver/all \
        tests/service/all share_tests share_netns_tests share_session_tests fault_tests
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp" \
        bash scripts/ctest-no-skips.sh build-tsan --output-on-failure --timeout 900 --no-tests=error \
        --tests-regex '^(core|upload|receiver|service)_|^share_(tests|netns_tests|session_tests)$|^fault_tests$'
}

# A fixed minute from the committed corpus; what it learns stays in the build folder.
# A minute in which no run stored a file, or none held a piece, never reached the oracle's
# stored-bytes or held-bytes branch and fails.
fuzz() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINDLE_FUZZ=ON \
        -DQUINDLE_WITH_QT=OFF -DQUINDLE_TESTS=OFF >/dev/null
    cmake --build build-fuzz -j"$(nproc)"
    mkdir -p build-fuzz/corpus build-fuzz/artifacts
    build-fuzz/fuzz/upload_fuzzer -max_total_time=60 -max_len=20000 -timeout=10 -dict=fuzz/upload.dict \
        -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus fuzz/corpus \
        2>&1 | tee build-fuzz/upload_fuzzer.log
    local stored
    stored=$(sed -n 's/^upload fuzzer: stored files: \([0-9]*\)$/\1/p' build-fuzz/upload_fuzzer.log | tail -n 1)
    if [ "${stored:-0}" -eq 0 ]; then
        echo "fuzz: no run stored a file" >&2
        return 1
    fi
    local held
    held=$(sed -n 's/^upload fuzzer: held runs: \([0-9]*\)$/\1/p' build-fuzz/upload_fuzzer.log | tail -n 1)
    if [ "${held:-0}" -eq 0 ]; then
        echo "fuzz: no run held a piece" >&2
        return 1
    fi
}

# The share's route, item check and zip writer over trees named from arbitrary bytes, a minute
# from its own corpus. Configures the same folder as the upload fuzzer, so each can run alone.
share_fuzz() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINDLE_FUZZ=ON \
        -DQUINDLE_WITH_QT=OFF -DQUINDLE_TESTS=OFF >/dev/null
    cmake --build build-fuzz -j"$(nproc)" --target share_fuzzer
    mkdir -p build-fuzz/share-corpus build-fuzz/share-artifacts
    build-fuzz/fuzz/share_fuzzer -max_total_time=60 -max_len=4096 -timeout=10 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/share-artifacts/ build-fuzz/share-corpus fuzz/share-corpus
}

job asan asan
job tsan tsan
job fuzz fuzz
job share-fuzz share_fuzz

if [ ${#failed[@]} -gt 0 ]; then
    echo "harden.sh: failed: ${failed[*]}" >&2
    exit 1
fi
