#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while each:
#
#   fuzz/run.sh [build directory, build-fuzz by default] [seconds per fuzzer, 20 by default]
#
# New inputs go to the build's corpus; the seeds in fuzz/corpus are read
# only. A failing input is kept in <build>/artifacts/. Exits with 1 if a
# fuzzer failed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=${1:-build-fuzz}
seconds=${2:-20}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
mkdir -p "$build/artifacts"
passed=0
failed=0
for fuzzer in "$build"/fuzz/*_fuzzer; do
    name=$(basename "$fuzzer")
    mkdir -p "$build/corpus/$name"
    seeds=()
    [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
    echo "-- $name for ${seconds}s"
    # The fuzzers load no Qt plugins: leaks are theirs, so they count.
    if ASAN_OPTIONS=detect_leaks=1 "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$name-" "$build/corpus/$name" "${seeds[@]}" \
        >"$build/$name.log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^Done' "$build/$name.log" || true
        passed=$((passed + 1))
    else
        tail -n 40 "$build/$name.log"
        echo "$name failed; the input is in $build/artifacts/"
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
