#!/usr/bin/env bash
# Builds the .deb in build-deb/, installing what building it needs, and with
# --install installs it with apt-get; both through sudo unless root.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
--install | "") ;;
*) echo "usage: bash scripts/make-deb.sh [--install]" >&2; exit 2 ;;
esac
bash "$root/scripts/install-deps.sh" deb
build=$root/build-deb
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTUKOTEI_TESTS=OFF
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)"
(cd "$build" && cpack)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/stukotei_${version}_$(dpkg --print-architecture).deb
[ -e "$deb" ] || { echo "make-deb: cpack made no $deb" >&2; exit 1; }
echo "make-deb: $deb"
[ "${1:-}" = --install ] || exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
