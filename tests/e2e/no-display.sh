#!/bin/sh
# Without an X display the trainer says so in one line and fails with status 1,
# instead of Qt's abort.
#   sh no-display.sh <stukotei binary>
set -u
app=$(realpath "$1")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/stukotei-no-display.XXXXXX")
trap 'rm -rf -- "$tmp"' EXIT

# A display number nobody serves here.
number=4000
while [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done

failures=0
# expect <expected line> [VAR=value ...]: the trainer in a clean environment.
expect() {
  line=$1
  shift
  status=0
  (cd "$tmp" && env -i PATH="$PATH" HOME="$tmp" "$@" timeout 20 "$app") > "$tmp/out" 2> "$tmp/err" || status=$?
  if [ "$status" -ne 1 ] || [ "$(cat "$tmp/err")" != "$line" ] || [ -s "$tmp/out" ]; then
    echo "FAIL: with ${*:-no DISPLAY}: status $status, expected 1; it wrote:" >&2
    sed 's/^/  | /' "$tmp/out" "$tmp/err" >&2
    failures=$((failures + 1))
  fi
}

expect "stukotei: cannot connect to the X display: DISPLAY is not set"
expect "stukotei: cannot connect to the X display \":$number\"" DISPLAY=":$number"
expect "stukotei: cannot connect to the X display \":$number\"" DISPLAY=":$number" QT_QPA_PLATFORM=xcb

[ "$failures" -eq 0 ] || exit 1
echo "no display: all checks passed"
