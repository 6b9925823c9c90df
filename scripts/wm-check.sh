#!/usr/bin/env bash
# Runs the end-to-end checks of the windows on the desktop (docking, stacking,
# minimising, focus, placement) under the window managers named, each on a
# headless Xvfb, against the trainer in build/ (built first if missing):
#
#   bash scripts/wm-check.sh openbox metacity mutter kwin_x11
#
# The normal test run covers metacity and mutter; kwin_x11 (package kwin-x11,
# some 150 packages and 240 MB on top of the rest) is too big an install for
# CI, so it is checked here, by hand, like any other window manager of the
# list (with kwin-style-breeze: without a decoration kwin frames no window).
# Exits with 1 if a check failed, 2 if a window manager is missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -gt 0 ] || { echo "usage: $0 WINDOW_MANAGER... (openbox, metacity, mutter, kwin_x11)" >&2; exit 2; }
for wm in "$@"; do
    case $wm in
    openbox | metacity | mutter | kwin_x11) ;;
    *) echo "unknown window manager $wm (openbox, metacity, mutter, kwin_x11)" >&2; exit 2 ;;
    esac
    command -v "$wm" >/dev/null || {
        echo "$wm is not installed: apt-get install --no-install-recommends ${wm/_/-}" >&2
        exit 2
    }
done
if [ ! -x "$root/build/app/stukotei" ] || [ ! -x "$root/build/tests/e2e/stukotei_lines" ]; then
    bash "$root/scripts/build.sh"
fi
E2E_WINDOW_MANAGERS="$*" exec bash "$root/tests/e2e/run.sh" \
    "$root/build/app/stukotei" "$root/data" "$root/build/tests/e2e/stukotei_lines"
