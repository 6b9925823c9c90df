#!/usr/bin/env bash
# The trainer as a person uses it: a real X server with a window manager, the
# Russian keymap, real key events from xdotool, and the shipped files in a
# working directory of its own.
#
#   run.sh <stukotei binary> <data dir> <stukotei_lines binary>
#
# The clock is fixed with libfaketime, so the practice lines (seeded from the
# time in whole seconds) are known in advance from stukotei_lines. Each
# section below starts an X server of its own; E2E_SECTIONS="training
# endings" runs only those named.
set -uo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

# scripts/wm-check.sh: only the checks of the windows on the desktop, under
# the window managers it names.
if [ -n "${E2E_WINDOW_MANAGERS:-}" ]; then
    source "$HERE/desktop_checks.sh"
    for wm in $E2E_WINDOW_MANAGERS; do desktop_checks "$wm"; done
    e2e_summary
    exit
fi

echo "# Clock fixed at seed $SEED"
# section <name>: the section's file, unless E2E_SECTIONS leaves it out.
wanted() { [ -z "${E2E_SECTIONS:-}" ] || [[ " $E2E_SECTIONS " == *" $1 "* ]]; }
for section in training start_failures awkward_files any_layout texts speed_test whole_keyboard; do
    wanted "$section" && source "$HERE/$section.sh"
done
if wanted desktop_checks; then
    source "$HERE/desktop_checks.sh"
    desktop_checks metacity
    desktop_checks mutter
fi
if wanted endings; then
    source "$HERE/endings.sh"
    endings_checks
fi
wanted narrow_screen && source "$HERE/narrow_screen.sh"
e2e_summary
