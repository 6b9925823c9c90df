#!/usr/bin/env bash
# Proves the README's two commands on a fresh minimal Debian 12 root: clones
# the committed HEAD into it with fresh-run (root and debootstrap needed) and
#   1. runs `bash scripts/test.sh` there;
#   2. starts an X server and a window manager there, runs `bash scripts/run.sh`
#      in the background and waits until the trainer's name dialog and
#      keyboard are on the screen, then ends it.
#   FRESH_RUN   the fresh-run script (default ../shared/tools/fresh/fresh-run.sh
#               beside the checkout)
#   STUKOTEI_SKIP_ASAN=1, STUKOTEI_SKIP_FUZZ=1  passed on to scripts/test.sh
#   FRESH_CHECK_ONLY=test|run  one of the two
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fresh=${FRESH_RUN:-$root/../shared/tools/fresh/fresh-run.sh}
[ -x "$fresh" ] || { echo "fresh-run not found at $fresh (set FRESH_RUN)" >&2; exit 2; }

envs=()
for name in STUKOTEI_SKIP_ASAN STUKOTEI_SKIP_FUZZ STUKOTEI_FUZZ_SECONDS; do
    [ -n "${!name:-}" ] && envs+=(--env "$name=${!name}")
done

if [ "${FRESH_CHECK_ONLY:-test}" = test ]; then
    echo "== fresh root: bash scripts/test.sh"
    "$fresh" "${envs[@]}" "$root" -- bash scripts/test.sh
fi
[ "${FRESH_CHECK_ONLY:-}" = test ] && exit 0

echo "== fresh root: bash scripts/run.sh under Xvfb + openbox"
# Only the X server, the window manager and the tools that look at the
# windows are installed here; scripts/run.sh must bring the rest itself.
"$fresh" "$root" -- bash -c '
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends xvfb xauth openbox xdotool x11-utils x11-xkb-utils >/dev/null
source tests/e2e/x_session.sh
trap x_cleanup EXIT
x_start 1024x768
bash scripts/run.sh >"$X_TMP/run.log" 2>&1 &
pid=$!
ok=1
for title in "Сбор сведеней" Form4; do
    # Building takes minutes on a fresh root; the windows follow within seconds.
    if id=$(wait_window "$pid" "$title" 1800); then
        echo "window \"$title\": $(xwininfo -id "$id" | awk "/Absolute upper-left X|Absolute upper-left Y|Width:|Height:|Map State/ {printf \"%s \", \$NF}")"
    else
        echo "window \"$title\" did not come up"; ok=0
    fi
done
# Up is not enough: it must still be running a while later (the audio stack
# is loaded once the name dialog is drawn).
sleep 5
if kill -0 "$pid" 2>/dev/null; then
    echo "trainer still running after 5 s as pid $pid: $(readlink /proc/$pid/exe)"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
else
    status=0
    wait "$pid" || status=$?
    echo "the trainer ended by itself with status $status"; ok=0
fi
[ "$ok" = 1 ] || { echo "run.sh output:"; tail -n 40 "$X_TMP/run.log"; exit 1; }
echo "run.sh: the name dialog and the keyboard came up"
'
