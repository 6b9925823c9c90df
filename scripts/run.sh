#!/usr/bin/env bash
# Installs what building and running need, builds the trainer, and starts it
# in run/, a working directory holding the shipped data files (your records
# there are kept, the texts and sounds are refreshed).
#   --no-start  everything but the start (for a machine without a display)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
start=1
case "${1:-}" in
--no-start) start=0 ;;
"") ;;
*) echo "usage: bash scripts/run.sh [--no-start]" >&2; exit 2 ;;
esac
bash "$root/scripts/install-deps.sh" run
# Only the program is built. A new build/ is made without the tests, whose
# tools scripts/test.sh installs (and then switches them on); the settings of
# an existing build/ are left as they are.
tests=()
[ -e "$root/build/CMakeCache.txt" ] || tests=(-DSTUKOTEI_TESTS=OFF)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}"
cmake --build "$root/build" -j"$(nproc 2>/dev/null || echo 2)" --target stukotei
mkdir -p "$root/run"
for file in Default.txt $(grep '^[^#]' "$root/data/sounds.list"); do
  cp -f "$root/data/$file" "$root/run/"
done
cp -f "$root/build/data/Words.txt" "$root/run/"
[ -e "$root/run/Records.dat" ] || cp "$root/data/Records.dat" "$root/run/"
[ "$start" = 1 ] || exit 0
cd "$root/run"
exec "$root/build/app/stukotei"
