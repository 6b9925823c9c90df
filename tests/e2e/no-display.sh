#!/bin/sh
# Without an X display the trainer says so in one line and fails with status 1,
# instead of Qt's abort, also where Wayland is asked for or is the desktop (its
# on-screen keyboard docks only under X). An argument that is not one of Qt's
# own is named and ends it with status 2; Qt's own go through.
#   sh no-display.sh <stukotei binary>
set -u
app=$(realpath "$1")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/stukotei-no-display.XXXXXX")
trap 'rm -rf -- "$tmp"' EXIT

# A display number nobody serves here.
number=4000
while [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done

failures=0
# expect <status> <expected line> [VAR=value ...] [-- arguments]: the trainer
# in a clean environment.
expect() {
  want=$1
  line=$2
  shift 2
  vars=""
  while [ $# -gt 0 ] && [ "$1" != -- ]; do vars="$vars $1"; shift; done
  [ $# -gt 0 ] && shift
  status=0
  # shellcheck disable=SC2086 # one word a variable
  (cd "$tmp" && env -i PATH="$PATH" HOME="$tmp" $vars timeout 20 "$app" "$@") > "$tmp/out" 2> "$tmp/err" || status=$?
  # Qt's offscreen platform and a Qt without XDG_RUNTIME_DIR speak up on their own.
  grep -v -e '^QStandardPaths: ' -e '^This plugin does not support' "$tmp/err" > "$tmp/said"
  if [ "$status" -ne "$want" ] || [ "$(cat "$tmp/said")" != "$line" ] || [ -s "$tmp/out" ]; then
    echo "FAIL: with${vars:- no DISPLAY}${*:+ and $*}: status $status, expected $want; it wrote:" >&2
    sed 's/^/  | /' "$tmp/out" "$tmp/err" >&2
    failures=$((failures + 1))
  fi
}

expect 1 "stukotei: cannot connect to the X display: DISPLAY is not set"
expect 1 "stukotei: cannot connect to the X display \":$number\"" DISPLAY=":$number"
expect 1 "stukotei: cannot connect to the X display \":$number\"" DISPLAY=":$number" QT_QPA_PLATFORM=xcb

needs_x="stukotei: needs X (XWayland), and DISPLAY is not set: on Wayland the on-screen keyboard cannot dock"
expect 1 "$needs_x" QT_QPA_PLATFORM=wayland
expect 1 "$needs_x" WAYLAND_DISPLAY="wayland-$number" XDG_SESSION_TYPE=wayland
expect 1 "$needs_x" -- -platform wayland-egl
# Asked for by name with XWayland at hand, it is taken (here an X display nobody serves).
expect 1 "stukotei: going through XWayland: on Wayland the on-screen keyboard cannot dock
stukotei: cannot connect to the X display \":$number\"" DISPLAY=":$number" QT_QPA_PLATFORM=wayland

expect 2 "stukotei: unknown option \"--helper\" (see stukotei --help)" QT_QPA_PLATFORM=offscreen -- --helper
expect 2 "stukotei: unexpected argument \"notes.txt\" (see stukotei --help)" -- -platform offscreen -style fusion notes.txt

# Qt's own options alone start it (offscreen: no display needed); SIGTERM,
# once it is taken (read from /proc), then ends it as closing its window
# does, with status 0 (one that hangs is ended by the test's time limit).
(cd "$tmp" && exec env -i PATH="$PATH" HOME="$tmp" SDL_AUDIODRIVER=dummy "$app" -platform offscreen -style fusion) \
  > "$tmp/out" 2> "$tmp/err" &
pid=$!
caught() {
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && [ $((0x${mask#????????} & (1 << 14))) -ne 0 ]  # bit 14: SIGTERM, 15
}
tries=0
until caught || [ "$tries" -ge 400 ] || ! kill -0 "$pid" 2>/dev/null; do sleep 0.05; tries=$((tries + 1)); done
kill -TERM "$pid" 2>/dev/null
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: started with Qt's options and ended by SIGTERM: status $status, expected 0; it wrote:" >&2
  sed 's/^/  | /' "$tmp/out" "$tmp/err" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "no display: all checks passed"
