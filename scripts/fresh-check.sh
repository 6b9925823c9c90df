#!/usr/bin/env bash
# Proves the README's two commands on a fresh minimal Debian 12 root: clones
# the committed HEAD into it with fresh-run (root and debootstrap needed) and
#   1. runs `bash scripts/test.sh` there;
#   2. starts an X server and a window manager there, runs `bash scripts/run.sh`
#      in the background and waits until the trainer's name dialog and
#      keyboard are on the screen, then ends it.
#   3. (only when asked) counts the packages and megabytes that
#      `install-deps.sh run` (what scripts/run.sh installs), `deb` and `test`
#      add to the fresh root, building the trainer with `run.sh --no-start`;
#   4. (only when asked) builds and installs the .deb as the README says
#      (`scripts/make-deb.sh --install`) and starts the installed `stukotei`.
#   FRESH_RUN   the fresh-run script (default ../shared/tools/fresh/fresh-run.sh
#               beside the checkout)
#   STUKOTEI_SKIP_ASAN=1, STUKOTEI_SKIP_FUZZ=1  passed on to scripts/test.sh
#   FRESH_CHECK_ONLY=test|run|sizes|deb  one of them
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fresh=${FRESH_RUN:-$root/../shared/tools/fresh/fresh-run.sh}
[ -x "$fresh" ] || { echo "fresh-run not found at $fresh (set FRESH_RUN)" >&2; exit 2; }

envs=()
for name in STUKOTEI_SKIP_ASAN STUKOTEI_SKIP_FUZZ STUKOTEI_FUZZ_SECONDS; do
    [ -n "${!name:-}" ] && envs+=(--env "$name=${!name}")
done

only=${FRESH_CHECK_ONLY:-}
case $only in "" | test | run | sizes | deb) ;; *) echo "FRESH_CHECK_ONLY: test, run, sizes or deb" >&2; exit 2 ;; esac

# Starts an X server and a window manager in the root, runs the command given
# in the background and waits until the trainer's name dialog and keyboard
# are on the screen, then ends it. Only the X server, the window manager and
# the tools that look at the windows are installed for it; the command must
# bring the rest itself.
windows_check='
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends xvfb xauth openbox xdotool x11-utils x11-xkb-utils >/dev/null
source tests/e2e/x_session.sh
trap x_cleanup EXIT
x_start 1024x768
"$@" >"$X_TMP/run.log" 2>&1 &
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
[ "$ok" = 1 ] || { echo "output:"; tail -n 40 "$X_TMP/run.log"; exit 1; }
echo "$*: the name dialog and the keyboard came up"
'

if [ -z "$only" ] || [ "$only" = test ]; then
    echo "== fresh root: bash scripts/test.sh"
    "$fresh" "${envs[@]}" "$root" -- bash scripts/test.sh
fi

if [ -z "$only" ] || [ "$only" = run ]; then
    echo "== fresh root: bash scripts/run.sh under Xvfb + openbox"
    "$fresh" "$root" -- bash -c "$windows_check" windows-check bash scripts/run.sh
fi

if [ "$only" = sizes ]; then
    echo "== fresh root: what each group of scripts/install-deps.sh adds"
    "$fresh" "$root" -- bash -c '
set -euo pipefail
# Packages installed and their installed size in KiB.
count() { dpkg-query -W -f="\${Status} \${Installed-Size}\n" | awk "/ installed / { n++; s += \$NF } END { print n, s }"; }
report() { printf "%-58s +%d packages, +%d MB\n" "$1" $(($2 - n)) $((($3 - s) / 1024)); }
read -r n s < <(count)
echo "fresh root: $n packages"
bash scripts/run.sh --no-start >/tmp/run.log 2>&1 || { tail -n 40 /tmp/run.log; exit 1; }
[ -x build/app/stukotei ] || { echo "run.sh built no trainer"; exit 1; }
read -r n1 s1 < <(count)
report "bash scripts/run.sh --no-start (install-deps.sh run)" "$n1" "$s1"
n0=$n s0=$s n=$n1 s=$s1
bash scripts/install-deps.sh deb >/tmp/deb.log 2>&1 || { tail -n 40 /tmp/deb.log; exit 1; }
read -r n2 s2 < <(count)
report "then install-deps.sh deb" "$n2" "$s2"
n=$n2 s=$s2
bash scripts/install-deps.sh test >/tmp/test.log 2>&1 || { tail -n 40 /tmp/test.log; exit 1; }
read -r n3 s3 < <(count)
report "then install-deps.sh test (what scripts/test.sh installs)" "$n3" "$s3"
n=$n0 s=$s0
report "all of it" "$n3" "$s3"
'
fi

if [ "$only" = deb ]; then
    echo "== fresh root: bash scripts/make-deb.sh --install, then stukotei"
    "$fresh" "$root" -- bash -c '
set -euo pipefail
bash scripts/make-deb.sh --install >/tmp/deb.log 2>&1 || { tail -n 40 /tmp/deb.log; exit 1; }
grep "^make-deb:" /tmp/deb.log
dpkg-query -W stukotei
stukotei --version
stukotei --help | head -n 1
'"$windows_check" windows-check stukotei
fi
