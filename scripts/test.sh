#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), and each libFuzzer target for a short while (build-fuzz/).
#   STUKOTEI_FUZZ_SECONDS  seconds per fuzzer (default 20; longer by hand)
#   STUKOTEI_SKIP_ASAN=1, STUKOTEI_SKIP_FUZZ=1  leave those stages out
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" test
jobs=$(nproc 2>/dev/null || echo 2)

echo "== normal build and tests"
bash "$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

cd "$root"
# Leak reports come from Qt's and D-Bus's own allocations, not the trainer's;
# libfaketime is preloaded in the end-to-end run ahead of the ASan runtime.
export ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

if [ -z "${STUKOTEI_SKIP_ASAN:-}" ]; then
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
    cmake --preset asan
    cmake --build --preset asan -j"$jobs"
    ctest --preset asan -j"$jobs"
fi

if [ -z "${STUKOTEI_SKIP_FUZZ:-}" ]; then
    echo "== fuzzers"
    cmake --preset fuzz
    cmake --build build-fuzz -j"$jobs" --target fuzzers
    bash fuzz/run.sh build-fuzz "${STUKOTEI_FUZZ_SECONDS:-20}"
fi
