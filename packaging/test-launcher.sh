#!/bin/sh
# Installs the build into a prefix with a blank in its path, puts a stand-in
# for the trainer that reports where and how it was started, and runs the
# installed launcher as a user would.
#   sh test-launcher.sh BUILD_DIR CMAKE VERSION SOUND_LIST
set -eu
build=$1
cmake=${2:-cmake}
version=$3
sounds=$(grep '^[^#]' "$4")
# shellcheck disable=SC2086 # one word a name
first_sound=$(set -- $sounds; echo "$1")
# shellcheck disable=SC2086
last_sound=$(for sound in $sounds; do :; done; echo "$sound")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/stukotei-launcher.XXXXXX")
trap 'rm -rf -- "$tmp"' EXIT
prefix="$tmp/pre fix/usr"
"$cmake" --install "$build" --prefix "$prefix" > "$tmp/install.log"

launcher="$prefix/bin/stukotei"
shipped="$prefix/share/stukotei"
report="$tmp/report"
cat > "$prefix/libexec/stukotei/stukotei" <<'EOF'
#!/bin/sh
{ pwd; echo "platform=${QT_QPA_PLATFORM-unset}"; echo "args=$*"; } > "$STUKOTEI_TEST_REPORT"
exit 7
EOF

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the launcher in a clean environment: run VAR=value ... [-- ARGS]
run() {
  rm -f -- "$report"
  status=0
  env -i PATH="$PATH" STUKOTEI_TEST_REPORT="$report" "$@" "$launcher" one "two words" || status=$?
  [ "$status" -eq 7 ] || fail "the trainer's exit status did not come through (got $status)"
}
started_in() { [ "$(sed -n 1p "$report")" = "$1" ] || fail "started in '$(sed -n 1p "$report")', expected '$1'"; }
platform_is() { [ "$(sed -n 2p "$report")" = "platform=$1" ] || fail "$(sed -n 2p "$report"), expected platform=$1"; }
same() { cmp -s -- "$1" "$2" || fail "$1 differs from $2"; }

files="Default.txt Words.txt Records.dat $sounds"
home="$tmp/home of user"
mkdir -p -- "$home"
work="$home/.local/share/stukotei"

# First start: the folder is made and filled, the trainer runs in it with its arguments.
run HOME="$home"
started_in "$work"
platform_is unset
[ "$(sed -n 3p "$report")" = "args=one two words" ] || fail "arguments: $(sed -n 3p "$report")"
for file in $files; do same "$shipped/$file" "$work/$file"; done

# The user's records and own sequences stay; a lost sound comes back.
printf 'Тюлимон\r\n12500\r\n25\r\n499\r\n' > "$work/Records.dat"
printf 'своё\r\n' > "$work/Default.txt"
cp -- "$work/Records.dat" "$tmp/records.user"
cp -- "$work/Default.txt" "$tmp/default.user"
rm -- "$work/$last_sound"
run HOME="$home"
same "$tmp/records.user" "$work/Records.dat"
same "$tmp/default.user" "$work/Default.txt"
same "$shipped/$last_sound" "$work/$last_sound"

# An upgrade ships new texts and sounds: they replace the old ones, the records stay.
printf 'новое\r\n' >> "$shipped/Default.txt"
printf 'x' >> "$shipped/$first_sound"
run HOME="$home"
same "$shipped/Default.txt" "$work/Default.txt"
same "$shipped/$first_sound" "$work/$first_sound"
same "$tmp/records.user" "$work/Records.dat"
[ -z "$(find "$work" -name '.*.new')" ] || fail "temporary copies left behind"

# XDG_DATA_HOME is honoured when absolute and ignored when relative.
run HOME="$home" XDG_DATA_HOME="$tmp/xdg data"
started_in "$tmp/xdg data/stukotei"
same "$shipped/Records.dat" "$tmp/xdg data/stukotei/Records.dat"
run HOME="$home" XDG_DATA_HOME="relative"
started_in "$work"

# Under Wayland with an X server at hand the trainer goes through X, unless told otherwise.
run HOME="$home" XDG_SESSION_TYPE=wayland DISPLAY=:5
platform_is xcb
run HOME="$home" WAYLAND_DISPLAY=wayland-0 DISPLAY=:5
platform_is xcb
run HOME="$home" XDG_SESSION_TYPE=wayland DISPLAY=:5 QT_QPA_PLATFORM=wayland
platform_is wayland
run HOME="$home" XDG_SESSION_TYPE=wayland
platform_is unset
run HOME="$home" XDG_SESSION_TYPE=x11 DISPLAY=:5
platform_is unset

# Started through a symbolic link, as from /usr/local/bin.
ln -s -- "$launcher" "$tmp/linked stukotei"
launcher="$tmp/linked stukotei"
run HOME="$home"
started_in "$work"

# --help and --version are answered without starting the trainer or making
# its folder; anything else, even a --help further on, goes to the trainer.
#   XDG=dir answered ARGS: with XDG_DATA_HOME set too.
answered() {
  rm -f -- "$report"
  status=0
  env -i PATH="$PATH" STUKOTEI_TEST_REPORT="$report" HOME="$tmp/no home" ${XDG:+XDG_DATA_HOME="$XDG"} \
    "$launcher" "$@" \
    > "$tmp/out" 2> "$tmp/err" || status=$?
  [ "$status" -eq 0 ] || fail "$*: exit status $status"
  [ ! -e "$report" ] || fail "$*: the trainer was started"
  [ ! -e "$tmp/no home" ] || fail "$*: the working folder was made"
  [ ! -s "$tmp/err" ] || fail "$*: wrote to standard error: $(cat "$tmp/err")"
}
answered --version
[ "$(cat "$tmp/out")" = "stukotei $version" ] || fail "--version printed '$(cat "$tmp/out")'"
for args in "--help" "--help --version"; do
  # shellcheck disable=SC2086 # split on purpose
  answered $args
  grep -q "^Использование: stukotei" "$tmp/out" || fail "$args: no usage line"
  for option in --help --version; do
    grep -q "^  $option " "$tmp/out" || fail "$args: $option is not explained"
  done
done
# The folder as it is for this user, not a formula.
answered --help
grep -qxF "  $tmp/no home/.local/share/stukotei" "$tmp/out" || fail "--help does not name the folder: $(cat "$tmp/out")"
! grep -q '[$][{]' "$tmp/out" || fail "--help prints a shell formula"
XDG="$tmp/xdg data" answered --help
grep -qxF "  $tmp/xdg data/stukotei" "$tmp/out" || fail "--help does not name the XDG_DATA_HOME folder"
XDG="relative" answered --help
grep -qxF "  $tmp/no home/.local/share/stukotei" "$tmp/out" || fail "--help takes a relative XDG_DATA_HOME"

# The manual page says what --help says: the same options, the same files.
manual=$(gzip -dc "$prefix/share/man/man1/stukotei.1.gz" | sed 's/\\-/-/g')
help_options=$(grep -o '^  --[a-z-]*' "$tmp/out" | sed 's/^  //' | sort)
manual_options=$(printf '%s\n' "$manual" | sed -n '/^[.]SH OPTIONS/,/^[.]SH /p' | sed -n 's/^[.]B \(--[a-z-]*\)$/\1/p' | sort)
[ -n "$help_options" ] && [ "$help_options" = "$manual_options" ] ||
  fail "options: --help has '$(echo $help_options)', the manual page '$(echo $manual_options)'"
for file in $(grep -o '[A-Z][A-Za-z]*[.]\(dat\|db\|txt\)' "$tmp/out" | sort -u); do
  printf '%s\n' "$manual" | grep -q "$file" || fail "the manual page does not name $file, which --help does"
done
grep -q "History.db" "$tmp/out" || fail "--help does not name History.db"
for args in "-h" "--helper" "one --help" "-- --version"; do
  rm -f -- "$report"
  status=0
  # shellcheck disable=SC2086
  env -i PATH="$PATH" STUKOTEI_TEST_REPORT="$report" HOME="$home" "$launcher" $args > /dev/null || status=$?
  [ "$status" -eq 7 ] || fail "$args: the trainer's exit status did not come through (got $status)"
  [ "$(sed -n 3p "$report" 2>/dev/null)" = "args=$args" ] || fail "$args: not passed on to the trainer"
done

# Without HOME or XDG_DATA_HOME there is nowhere to keep the records.
if env -i PATH="$PATH" STUKOTEI_TEST_REPORT="$report" "$launcher" 2> "$tmp/err"; then
  fail "started without a home"
fi
grep -q "HOME" "$tmp/err" || fail "no message without a home"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "launcher: all checks passed"
