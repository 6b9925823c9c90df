#!/bin/sh
# Renders the trainer's icon from packaging/icons/stukotei.svg into the PNG
# sizes of the hicolor theme (needs rsvg-convert from librsvg2-bin; only to
# change the icon, the PNGs are committed).
set -eu
icons="$(cd "$(dirname "$0")/../packaging/icons" && pwd)"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$icons/stukotei.svg" -o "$icons/${size}x${size}/stukotei.png"
done
