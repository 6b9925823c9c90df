#!/usr/bin/env bash
# The trainer as a person uses it: a real X server with a window manager, the
# Russian keymap, real key events from xdotool, and the shipped files in a
# working directory of its own.
#
#   run.sh <stukotei binary> <data dir> <stukotei_lines binary>
#
# The clock is fixed with libfaketime, so the practice lines (seeded from the
# time in whole seconds) are known in advance from stukotei_lines.
set -uo pipefail

APP=$(realpath "$1")
DATA=$(realpath "$2")
LINES=$(realpath "$3")
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/x_session.sh"
# Some runs are made as nobody, since root reads any file. The build tree may
# lie where nobody cannot reach it (under root's home, in a private temporary
# directory), so every run starts a copy of the binary kept beside the X session.
if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$X_TMP/bin"
    cp "$APP" "$X_TMP/bin/stukotei"
    # The statistics window is a module looked for beside the executable.
    cp "$(dirname "$APP")/stukotei-statistics.so" "$X_TMP/bin/"
    chmod 755 "$X_TMP/bin" "$X_TMP/bin/stukotei" "$X_TMP/bin/stukotei-statistics.so"
    APP="$X_TMP/bin/stukotei"
fi
# A trainer left running by a failed step goes before its X server does.
APP_PIDS=()
end_run() {
    local pid
    for pid in "${APP_PIDS[@]}"; do
        # Only if that pid is still the trainer, not a process that came after.
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$APP" ] && kill "$pid"
    done
    x_cleanup
}
trap end_run EXIT

FAKETIME_LIB=""
for candidate in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 /usr/lib/*/faketime/libfaketime.so.1; do
    [ -e "$candidate" ] && FAKETIME_LIB=$candidate && break
done
[ -n "$FAKETIME_LIB" ] || { echo "libfaketime is missing (scripts/install-deps.sh)"; exit 1; }

# A stopped wall clock; timers run on the real monotonic clock. File times
# stay real (NO_FAKE_STAT): fontconfig compares them with its cache, and a
# faked one makes it write the machine's cache anew, run as root, so that
# the next program with the real clock rescans every font.
export TZ=UTC
CLOCK=(LD_PRELOAD="$FAKETIME_LIB" FAKETIME="2026-01-01 00:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1)
SEED=$(env "${CLOCK[@]}" date +%s)

mapfile -t SOUNDS < <(grep '^[^#]' "$DATA/sounds.list")
SHIPPED=(Default.txt Records.dat "${SOUNDS[@]}")
MAIN_TITLE="Тренажер Стукотей"
NAME_TITLE="Сбор сведеней"
RECORDS_TITLE="Рекорды"
STATISTICS_TITLE="Статистика"
ERROR_TITLE="Стукотей"
KEYBOARD_TITLE="Form4"

passed=0
failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok   - $what"
        ((passed++))
    else
        echo "FAIL - $what"
        ((failed++))
    fi
}
equals() { [ "$1" = "$2" ] || { echo "       got '$1', expected '$2'"; return 1; }; }
# exited_cleanly <dir>: the program in <dir> ended with 0; else its last words.
exited_cleanly() {
    [ "$EXIT_CODE" = 0 ] && return 0
    echo "       exit code $EXIT_CODE, expected 0"
    echo "       its standard error ends:"
    tail -n 25 "$1.err" | sed 's/^/       | /'
    return 1
}

# workdir <name> <files from data/...>: a fresh working directory.
workdir() {
    local dir="$X_TMP/$1"
    shift
    mkdir -p "$dir"
    for file in "$@"; do cp "$DATA/$file" "$dir/"; done
    echo "$dir"
}

# No sound card is needed: SDL's silent driver keeps real time.
AUDIO=(SDL_AUDIODRIVER=dummy)

# start_app <dir> [runner...]: the trainer in that directory; sets APP_PID.
# Its output goes to <dir>.out and <dir>.err.
start_app() {
    local dir=$1
    shift
    (
        cd "$dir" || exit 1
        exec "$@" env "${CLOCK[@]}" QT_QPA_PLATFORM=xcb "${AUDIO[@]}" \
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$APP"
    ) >"$dir.out" 2>"$dir.err" &
    APP_PID=$!
    APP_PIDS+=("$APP_PID")
}

# The lines typed, as the generator makes them for the fixed clock at level 1.
mapfile -t LINE < <("$LINES" "$SEED" 1 4)
to_cp1251() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251; }

# menu_click <window> <n>: clicks the n-th item (from 1) of the menu bar.
# Its place is read from a screenshot of the bar: the captions are dark
# text, and the gaps between items are wider than a space.
menu_click() {
    local window=$1 n=$2 x y w h item cx cy count
    read -r x y w h < <(window_geometry "$window")
    item=$(import -window "$window" png:- | convert - -crop "${w}x24+0+0" +repage -colorspace Gray \
        -threshold 50% txt:- | awk -F'[,:]' '/#000000/ { print $1, $2 }' | sort -n -k1,1 -k2,2 | awk -v n="$n" '
        { if (NR == 1 || $1 - last > 7) { k++; from[k] = $1; top[k] = $2; bottom[k] = $2 }
          to[k] = $1; last = $1
          if ($2 < top[k]) top[k] = $2
          if ($2 > bottom[k]) bottom[k] = $2 }
        END { if (n <= k) print int((from[n] + to[n]) / 2), int((top[n] + bottom[n]) / 2), k }')
    [ -n "$item" ] || return 1
    read -r cx cy count <<<"$item"
    [ "$count" = 8 ] || { echo "       the menu bar shows $count items, not 8"; return 1; }
    xdotool mousemove $((x + cx)) $((y + cy)) click 1
}

# option_toggle <main window> <pid> <downs>: ticks or unticks the option that
# many rows down in "Настройка", and waits until the menu has closed.
option_toggle() {
    local window=$1 pid=$2 downs=$3 before popup
    before=$(windows_of "$pid" | wc -l)
    menu_click "$window" 3 || return 1
    wait_for 20 eval '[ "$(windows_of '"$pid"' | wc -l)" -gt '"$before"' ]' || return 1
    for ((i = 0; i < downs; i++)); do xdotool key Down; done
    xdotool key Return
    wait_for 20 eval '[ "$(windows_of '"$pid"' | wc -l)" -eq '"$before"' ]' || return 1
    wait_focus "$window"
}

# records_table <file>: the 40 lines of a records file, one per output line.
records_table() { tr -d '\r' <"$1" | iconv -f CP1251 -t UTF-8; }

crlf_lines() {
    local file=$1 count=$2
    [ "$(tr -cd '\n' <"$file" | wc -c)" = "$count" ] &&
        [ "$(tr -cd '\r' <"$file" | wc -c)" = "$count" ] &&
        [ "$(grep -c $'\r$' "$file")" = "$count" ] &&
        [ "$(tail -c2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ]
}

# placed_right <before> <after> <name> <characters>: the new entry stands at
# the first place whose score is lower, the entries from there on moved down
# one, the last one dropped, and its score and speed are those of one whole
# number of seconds.
placed_right() {
    local -a old new
    mapfile -t old < <(records_table "$1")
    mapfile -t new < <(records_table "$2")
    local name=$3 chars=$4 score speed place=-1 i
    for ((i = 0; i < 10; i++)); do
        if [ "${new[4 * i]}" = "$name" ] && [ "${new[4 * i + 2]}" = "$chars" ]; then
            place=$i
            score=${new[4 * i + 1]}
            speed=${new[4 * i + 3]}
        fi
    done
    ((place >= 0)) || { echo "       no entry for $name with $chars characters"; return 1; }
    for ((i = 0; i < 10; i++)); do
        if ((old[4 * i + 1] < score)); then break; fi
    done
    ((i == place)) || { echo "       placed at index $place, the first lower score is at $i"; return 1; }
    local -a expected=("${old[@]:0:4*place}" "$name" "$score" "$chars" "$speed" "${old[@]:4*place:36-4*place}")
    [ "${expected[*]}" = "${new[*]}" ] || { echo "       the other entries moved wrongly"; return 1; }
    # The record keeps truncated values: one less than the exact quotient
    # where that is whole, as the extended arithmetic gives.
    local seconds
    for ((seconds = 1; seconds <= 3600; seconds++)); do
        local s=$((chars * chars * 60 / seconds)) v=$((chars * 60 / seconds))
        ((chars * chars * 60 % seconds == 0)) && ((s > 0)) && s_low=$((s - 1)) || s_low=$s
        ((chars * 60 % seconds == 0)) && ((v > 0)) && v_low=$((v - 1)) || v_low=$v
        if { ((score == s)) || ((score == s_low)); } && { ((speed == v)) || ((speed == v_low)); }; then
            echo "       $name: score $score, $chars characters, speed $speed ($seconds s), place $((place + 1))"
            return 0
        fi
    done
    echo "       score $score and speed $speed fit no whole number of seconds"
    return 1
}

# scripts/wm-check.sh: only the checks of the windows on the desktop, under
# the window managers it names.
if [ -n "${E2E_WINDOW_MANAGERS:-}" ]; then
    source "$HERE/desktop_checks.sh"
    for wm in $E2E_WINDOW_MANAGERS; do desktop_checks "$wm"; done
    echo "e2e: $passed passed, $failed failed"
    ((failed == 0))
    exit
fi

################################################################################
echo "# The X server: Xvfb 1024x768, openbox, keymap ru; clock fixed at seed $SEED"
x_start 1024x768 || exit 1

echo "# A training typed with real key events"
dir=$(workdir train "${SHIPPED[@]}")
cp "$dir/Records.dat" "$X_TMP/Records.before"
start_app "$dir"
pid=$APP_PID
keyboard=$(wait_window "$pid" "$KEYBOARD_TITLE") ; check "the keyboard window is shown" test -n "$keyboard"
check "it is docked along the bottom, the full width of the screen" equals "$(window_geometry "$keyboard")" "0 477 1024 291"
dialog=$(wait_window "$pid" "$NAME_TITLE")
check "the name dialog comes up" test -n "$dialog"
check "before the main window is seen" eval '! find_window '"$pid"' "$MAIN_TITLE" >/dev/null'
wait_focus "$dialog"
type_text 50 "Проверка"
xdotool key Return
main=$(wait_window "$pid" "$MAIN_TITLE")
check "the main window opens once the name is given" test -n "$main"
check "and takes the keys" wait_focus "$main"

# Two lines in one go: the keys after the first line's end arrive during the
# pause before the next line and must be judged against that next line.
type_text 50 "${LINE[0]}${LINE[1]}"
check "error correction is switched on from the menu" option_toggle "$main" "$pid" 1
# A wrong key plants a marker; the expected key is then ignored until
# Backspace has erased the marker.
type_text 50 "ж${LINE[2]:0:1}"
xdotool key BackSpace
type_text 50 "${LINE[2]}"
# Errors 2 to 39, each erased, then the 40th, which ends the training; the
# keys after it count nothing.
keys=()
for ((i = 2; i <= 39; i++)); do keys+=(Cyrillic_zhe BackSpace); done
xdotool key --delay 50 "${keys[@]}" Cyrillic_zhe
type_text 50 "${LINE[3]:0:3}"
records=$(wait_window "$pid" "$RECORDS_TITLE" 60)
check "the 40th error opens the records window" test -n "$records"
check "Records.dat is left with 40 lines, each ended by CR LF" crlf_lines "$dir/Records.dat" 40
check "the training entered at its place: 96 characters typed" placed_right "$X_TMP/Records.before" "$dir/Records.dat" "Проверка" 96
cp "$dir/Records.dat" "$X_TMP/Records.after"
wait_focus "$records"
xdotool key Return
check "Enter closes the records window" wait_for 20 eval '! find_window '"$pid"' "$RECORDS_TITLE" >/dev/null'
check "the main window has the keys again" wait_focus "$main"
type_text 50 "${LINE[3]:0:5}"
xdotool key Escape
wait_exit "$pid" 30
check "Escape ends the program with exit code 0" exited_cleanly "$dir"
check "nothing more is written to Records.dat after the training" cmp -s "$dir/Records.dat" "$X_TMP/Records.after"
# The training is kept in History.db with every judged key: 96 right, 40
# wrong and 39 Backspaces that erased a marker; the keys after its end and
# Escape are none.
history() { sqlite3 -batch -noheader -separator ' ' "$dir/History.db" "$1"; }
check "History.db holds the training, ended by its errors" equals \
    "$(history "SELECT user, typed, errors, mode, error_correction, end_reason, level_start, started_at FROM trainings")" \
    "Проверка 96 40 letters 0 errors 1 2026-01-01T00:00:00+00:00"
check "and its keys in order, the first one asked for first" equals \
    "$(history "SELECT count(*), sum(correct), sum(expected = char(8)), min(seq), max(seq) FROM keystrokes")
$(history "SELECT expected FROM keystrokes WHERE seq = 1")" \
    "175 135 39 1 175
${LINE[0]:0:1}"
# Typed 25 to 50 ms apart (keys that waited out a pause come at once), with the
# wall clock stopped: the times come from the steady clock.
check "timed from the key before, the first one at 0" equals \
    "$(history "SELECT ms FROM keystrokes WHERE seq = 1"; history "SELECT sum(ms) >= 174 * 20 FROM keystrokes")" \
    "0
1"

################################################################################
echo "# Start-up failures: an error box, a line on standard error, exit code 0"
# start_failure <case> <message> <runner...>: the box titled "Стукотей" is the
# only window shown, Enter closes it and the program ends with 0.
start_failure() {
    local dir=$1 message=$2
    shift 2
    start_app "$dir" "$@"
    local pid=$APP_PID box
    box=$(wait_window "$pid" "$ERROR_TITLE")
    check "$(basename "$dir"): an error box titled $ERROR_TITLE" test -n "$box"
    check "$(basename "$dir"): it is the only window shown (no keyboard window)" \
        equals "$(windows_of "$pid" | wc -l)" 1
    wait_focus "$box"
    xdotool key Return
    wait_exit "$pid" 30
    check "$(basename "$dir"): Enter closes it and the exit code is 0" exited_cleanly "$dir"
    check "$(basename "$dir"): standard error says \"$message\"" grep -qxF "stukotei: $message" "$dir.err"
}

dir=$(workdir no-default Records.dat "${SOUNDS[@]}")
start_failure "$dir" "Cannot open file Default.txt."
dir=$(workdir no-records Default.txt "${SOUNDS[@]}")
start_failure "$dir" "Cannot open file Records.dat."
dir=$(workdir records-is-a-directory Default.txt)
mkdir "$dir/Records.dat"
start_failure "$dir" "Cannot open file Records.dat."
check "records-is-a-directory: the directory is left as it was" test -d "$dir/Records.dat"
# Nothing but a regular file is read: a FIFO would block the start, a link
# to /dev/zero would be read without end.
dir=$(workdir default-is-a-fifo Records.dat)
mkfifo "$dir/Default.txt"
start_failure "$dir" "Cannot open file Default.txt."
dir=$(workdir records-is-dev-zero Default.txt)
ln -s /dev/zero "$dir/Records.dat"
start_failure "$dir" "Cannot open file Records.dat."
dir=$(workdir records-unreadable Default.txt Records.dat)
chmod 000 "$dir/Records.dat"
if [ "$(id -u)" -eq 0 ]; then
    # root reads any file: run this one as nobody.
    chmod 777 "$dir"
    start_failure "$dir" "Cannot open file Records.dat." setpriv --reuid=65534 --regid=65534 --clear-groups
else
    start_failure "$dir" "Cannot open file Records.dat."
fi
chmod 644 "$dir/Records.dat"
check "records-unreadable: the file keeps its content" cmp -s "$dir/Records.dat" "$DATA/Records.dat"
dir=$(workdir records-bad-number Default.txt)
printf 'Имя\r\n12 \r\n0\r\n0\r\n' | iconv -f UTF-8 -t CP1251 >"$dir/Records.dat"
start_failure "$dir" "'12 ' is not a valid integer value."

################################################################################
echo "# Awkward files: the trainer still runs, and a training still ends in Records.dat"
# end_by_errors <label> <pid> <main> <dir> <keysym> <count>: wrong keys until
# the 40th error ends the training, OK on the records window, then Escape,
# which must end the trainer cleanly.
end_by_errors() {
    local label=$1 pid=$2 main=$3 dir=$4 wrong=$5 count=$6 records i
    local -a keys=()
    for ((i = 1; i <= count; i++)); do keys+=("$wrong"); done
    xdotool key --delay 30 "${keys[@]}"
    records=$(wait_window "$pid" "$RECORDS_TITLE" 60)
    check "$label: the 40th error opens the records window" test -n "$records"
    wait_focus "$records"
    xdotool key Return
    wait_focus "$main"
    xdotool key Escape
    wait_exit "$pid" 30
    check "$label: Escape ends it with exit code 0" exited_cleanly "$dir"
}
# train_through <dir> <label>: a name, one line typed, then wrong keys
# without correction up to the 40th error; the result lands in Records.dat
# and Escape ends it. Set for one call:
#   BEFORE_TRAINING  a function run first with the main window and the pid
#   TRAINING_LINE    the line typed (the first level-1 line by default; "-" none)
#   WRONG_KEYS       how many "ж" (40 by default; more where "ж" may be expected)
train_through() {
    local dir=$1 label=$2 pid main dialog line=${TRAINING_LINE:-${LINE[0]}}
    start_app "$dir"
    pid=$APP_PID
    dialog=$(wait_window "$pid" "$NAME_TITLE")
    check "$label: the name dialog comes up" test -n "$dialog" || return
    wait_focus "$dialog"
    type_text 50 "Тест"
    xdotool key Return
    main=$(wait_window "$pid" "$MAIN_TITLE")
    check "$label: the main window takes the keys" wait_focus "$main" || return
    [ -z "${BEFORE_TRAINING:-}" ] || "$BEFORE_TRAINING" "$main" "$pid"
    [ "$line" = - ] || type_text 50 "$line"
    end_by_errors "$label" "$pid" "$main" "$dir" Cyrillic_zhe "${WRONG_KEYS:-40}"
    if [ "$line" = - ]; then
        # Whether "ж" was ever expected decides if the result scored at all.
        check "$label: Records.dat untouched (no score) or rewritten whole in 40 CR LF lines" \
            eval '! [ -s "$dir/Records.dat" ] || crlf_lines "$dir/Records.dat" 40'
    else
        check "$label: Records.dat holds the training (32 characters) in 40 CR LF lines" \
            eval 'crlf_lines "$dir/Records.dat" 40 && placed_right "$X_TMP/empty.dat" "$dir/Records.dat" "Тест" 32'
    fi
}
# Ten default entries, as an empty records file gives them.
for ((i = 0; i < 10; i++)); do printf 'Неизвестный\r\n0\r\n0\r\n0\r\n'; done | iconv -f UTF-8 -t CP1251 >"$X_TMP/empty.dat"

dir=$(workdir big-default Records.dat)
# 50 MB of frequent sequences, one per line.
yes "$(to_cp1251 'стон')" | head -c 50000000 >"$dir/Default.txt"
: >"$dir/Records.dat"
train_through "$dir" "a Default.txt of 50 MB"

# Every byte but NUL, over and over: control codes, CR and LF in every
# combination, the unassigned 0x98. Read at start, then drawn as practice
# lines of frequent sequences.
dir=$(workdir binary-default Records.dat)
all_bytes=$(for ((b = 1; b < 256; b++)); do printf '\\%03o' "$b"; done)
for ((i = 0; i < 256; i++)); do printf '%b' "$all_bytes"; done >"$dir/Default.txt"
: >"$dir/Records.dat"
frequent_binary() { check "binary bytes: frequent sequences chosen from the menu" option_toggle "$1" "$2" 2; }
# "ж" (0xE6) stands in some of those lines: type enough for 40 errors.
BEFORE_TRAINING=frequent_binary TRAINING_LINE=- WRONG_KEYS=200 train_through "$dir" "a Default.txt of binary bytes"

dir=$(workdir no-sounds Default.txt)
: >"$dir/Records.dat"
train_through "$dir" "no .wav files"

dir=$(workdir no-sound-device "${SHIPPED[@]}")
: >"$dir/Records.dat"
# ALSA on a card that does not exist: opening fails and the trainer must fall
# back to silence, the end sound included, without waiting forever.
AUDIO=(SDL_AUDIODRIVER=alsa AUDIODEV=hw:99) train_through "$dir" "no sound device"

# Only what stands before the NUL is read: the first line "ст" is the only
# sequence, so the frequent-sequences lines are "ст " ten times and two spaces.
dir=$(workdir nul-default)
{ to_cp1251 'ст'; printf '\0'; to_cp1251 $'но\r\nто\r\n'; } >"$dir/Default.txt"
: >"$dir/Records.dat"
frequent_on() { check "a NUL in Default.txt: frequent sequences chosen from the menu" option_toggle "$1" "$2" 2; }
BEFORE_TRAINING=frequent_on TRAINING_LINE="$(printf 'ст %.0s' {1..10})  " train_through "$dir" "a NUL in Default.txt"

# With nothing before the NUL there is no sequence to pick: the menu command
# shows the index error and the program goes on.
dir=$(workdir nul-first Records.dat)
{ printf '\0'; to_cp1251 $'но\r\n'; } >"$dir/Default.txt"
start_app "$dir"
pid=$APP_PID
dialog=$(wait_window "$pid" "$NAME_TITLE") && wait_focus "$dialog" && xdotool key Return
main=$(wait_window "$pid" "$MAIN_TITLE") && wait_focus "$main"
before=$(windows_of "$pid" | wc -l)
menu_click "$main" 3 && wait_for 20 eval '[ "$(windows_of '"$pid"' | wc -l)" -gt '"$before"' ]'
xdotool key Down Down Return
box=$(wait_window "$pid" "$ERROR_TITLE")
check "a NUL first in Default.txt: frequent sequences show an error box" test -n "$box"
# No full stop: ")" sorts before ".".
check "a NUL first in Default.txt: it says \"List index out of bounds (0)\"" grep -qxF "stukotei: List index out of bounds (0)" "$dir.err"
wait_focus "$box"
xdotool key Return
check "a NUL first in Default.txt: the main window goes on" wait_focus "$main"
xdotool key Escape
wait_exit "$pid" 30
check "a NUL first in Default.txt: Escape ends it with exit code 0" exited_cleanly "$dir"
check "a NUL first in Default.txt: Records.dat untouched" cmp -s "$dir/Records.dat" "$DATA/Records.dat"

# The records file cannot be replaced at the end of a training (its directory
# is not writable): the error box says so, the records window does not open,
# the file keeps its content and the program goes on.
dir=$(workdir records-not-writable "${SHIPPED[@]}")
if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); else as_user=(); fi
# A writable file would be rewritten in place.
chmod 444 "$dir/Records.dat"
chmod 555 "$dir"
start_app "$dir" "${as_user[@]}"
pid=$APP_PID
dialog=$(wait_window "$pid" "$NAME_TITLE") && wait_focus "$dialog" && xdotool key Return
main=$(wait_window "$pid" "$MAIN_TITLE") && wait_focus "$main"
type_text 50 "${LINE[0]}"
keys=()
for ((i = 1; i <= 40; i++)); do keys+=(Cyrillic_zhe); done
xdotool key --delay 30 "${keys[@]}"
box=$(wait_window "$pid" "$ERROR_TITLE" 60)
check "Records.dat not writable: an error box at the end of the training" test -n "$box"
check "Records.dat not writable: it says \"Cannot create file Records.dat.\"" \
    grep -qxF "stukotei: Cannot create file Records.dat." "$dir.err"
wait_focus "$box"
xdotool key Return
check "Records.dat not writable: the main window goes on" wait_focus "$main"
# It would come after the 3000 ms pause: look a little longer than that.
check "Records.dat not writable: no records window follows" eval '! wait_window '"$pid"' "$RECORDS_TITLE" 4 >/dev/null'
xdotool key Escape
wait_exit "$pid" 30
check "Records.dat not writable: Escape ends it with exit code 0" exited_cleanly "$dir"
check "Records.dat not writable: the file keeps its content" cmp -s "$dir/Records.dat" "$DATA/Records.dat"
chmod 755 "$dir"
################################################################################
echo "# ЙЦУКЕН on any layout: the physical keys judged as the Russian layout has them"
# to_us_keys <text>: what a US layout types on the keys the Russian layout types <text> with.
to_us_keys() {
    sed 'y/йцукенгшщзхъфывапролджэячсмитьбю.ёЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ,Ё/qwertyuiop[]asdfghjkl;'"'"'zxcvbnm,.\/`QWERTYUIOP{}ASDFGHJKL:"ZXCVBNM<>?~/' <<<"$1"
}
# hint_pixels <window>: how many pixels of the hint's note colour it shows.
hint_pixels() {
    import -window "$1" png:- | convert - -format %c histogram:info:- |
        awk 'tolower($0) ~ /#ffffe1/ { n += $1 } END { print n + 0 }'
}
# any_layout <label> <Default.txt sequence> <keys typed> <wrong key> <characters>:
# the option ticked, the frequent sequences on, the keys typed, then wrong
# keys up to the 40th error; the result lands in Records.dat.
any_layout() {
    local label=$1 sequence=$2 keys=$3 wrong=$4 chars=$5 dir pid main dialog
    dir=$(workdir "any-layout-$label" "${SHIPPED[@]}")
    to_cp1251 "$sequence" >"$dir/Default.txt"
    start_app "$dir"
    pid=$APP_PID
    dialog=$(wait_window "$pid" "$NAME_TITLE") && wait_focus "$dialog" && xdotool key Return
    main=$(wait_window "$pid" "$MAIN_TITLE")
    check "$label: the main window takes the keys" wait_focus "$main" || return
    if [ -n "${BEFORE_TRAINING:-}" ]; then "$BEFORE_TRAINING" "$main" "$pid"; fi
    check "$label: \"ЙЦУКЕН на любой раскладке\" ticked from the menu" option_toggle "$main" "$pid" 6
    check "$label: frequent sequences chosen from the menu" option_toggle "$main" "$pid" 2
    type_text 50 "$keys"
    end_by_errors "$label" "$pid" "$main" "$dir" "$wrong" 40
    check "$label: Records.dat holds the training, $chars characters typed right" \
        placed_right "$DATA/Records.dat" "$dir/Records.dat" "Тюлимон" "$chars"
}
# Unticked, a US layout's letters where Russian ones are asked bring the hint;
# ticking the option takes it away.
latin_hint() {
    local main=$1 lead=${LINE[0]%%[ао]*}
    check "us: no hint at first" equals "$(hint_pixels "$main")" 0
    type_text 50 "${lead}fjf"
    check "us: three Latin letters bring the Latin layout hint" eval '[ "$(hint_pixels '"$main"')" -gt 1000 ]'
    option_toggle "$main" "$2" 6
    check "us: ticking the option takes it away" equals "$(hint_pixels "$main")" 0
    option_toggle "$main" "$2" 6
}
setxkbmap us
PANGRAM="Съешь ещё этих мягких булок, да"
BEFORE_TRAINING=latin_hint any_layout us "$PANGRAM" "$(to_us_keys "$PANGRAM ")$(to_us_keys "$PANGRAM ")" semicolon 64
# de trades Y and Z: the keys are still н and я where the Russian layout has them.
setxkbmap de
any_layout de "няж" "$(printf 'zyö %.0s' {1..8})" x 32
setxkbmap ru
x_stop

################################################################################
source "$HERE/desktop_checks.sh"
desktop_checks metacity
desktop_checks mutter

################################################################################
source "$HERE/endings.sh"
endings_checks

################################################################################
echo "# A screen 640 pixels wide"
x_start 640x480 || exit 1
dir=$(workdir narrow "${SHIPPED[@]}")
start_app "$dir"
pid=$APP_PID
keyboard=$(wait_window "$pid" "$KEYBOARD_TITLE")
check "640: the keyboard window fills the bottom of the screen" equals "$(window_geometry "$keyboard")" "0 189 640 291"
dialog=$(wait_window "$pid" "$NAME_TITLE") && wait_focus "$dialog" && xdotool key Return
main=$(wait_window "$pid" "$MAIN_TITLE")
check "640: the main window takes the keys" wait_focus "$main"
echo "       main window client area at $(window_geometry "$main") (x y width height)"
type_text 50 "${LINE[0]}"
xdotool key Escape
wait_exit "$pid" 30
check "640: Escape ends it with exit code 0" exited_cleanly "$dir"
check "640: Records.dat untouched" cmp -s "$dir/Records.dat" "$DATA/Records.dat"

echo "e2e: $passed passed, $failed failed"
((failed == 0))
