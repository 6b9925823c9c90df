#!/usr/bin/env bash
# Installs what is missing, builds the trainer, and starts it in run/, a
# working directory holding the shipped data files (your records there are
# kept, the texts and sounds are refreshed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
# Only the program is built; the test settings of build/ are left as they
# are, so that scripts/test.sh afterwards still builds and runs every test.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$(nproc 2>/dev/null || echo 2)" --target stukotei
mkdir -p "$root/run"
for file in Default.txt $(grep '^[^#]' "$root/data/sounds.list"); do
  cp -f "$root/data/$file" "$root/run/"
done
cp -f "$root/build/data/Words.txt" "$root/run/"
[ -e "$root/run/Records.dat" ] || cp "$root/data/Records.dat" "$root/run/"
cd "$root/run"
exec "$root/build/app/stukotei"
