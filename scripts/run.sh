#!/usr/bin/env bash
# Installs what is missing, builds, and starts the trainer in run/, a working
# directory holding the shipped data files (your records there are kept).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" -DSTUKOTEI_TESTS=OFF
mkdir -p "$root/run"
for file in Default.txt MsgType.wav MsgBack.wav MsgBell.wav Message.wav Auth.wav; do
  cp -f "$root/data/$file" "$root/run/"
done
[ -e "$root/run/Records.dat" ] || cp "$root/data/Records.dat" "$root/run/"
cd "$root/run"
exec "$root/build/app/stukotei"
