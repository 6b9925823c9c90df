#!/usr/bin/env bash
# Configures and builds the trainer and its tests in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTUKOTEI_TESTS=ON "$@"
cmake --build build -j"$jobs"
