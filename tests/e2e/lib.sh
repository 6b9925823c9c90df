# What every section of the end-to-end run shares: the program under test and
# its data, the fixed clock, the checks and their tally, the working
# directories, starting the trainer, the menu opened with F10, and the steps
# of a training. Sourced by run.sh with its arguments:
#
#   <stukotei binary> <data dir> <stukotei_lines binary>

APP=$(realpath "$1")
DATA=$(realpath "$2")
LINES=$(realpath "$3")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$HERE/x_session.sh"
# Some runs are made as nobody, since root reads any file. The build tree may
# lie where nobody cannot reach it (under root's home, in a private temporary
# directory), so every run starts a copy of the binary kept beside the X session.
if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$X_TMP/bin"
    cp "$APP" "$X_TMP/bin/stukotei"
    # The statistics and the speed test's result are modules looked for
    # beside the executable.
    for module in stukotei-statistics.so stukotei-test-result.so; do
        cp "$(dirname "$APP")/$module" "$X_TMP/bin/"
        chmod 755 "$X_TMP/bin/$module"
    done
    chmod 755 "$X_TMP/bin" "$X_TMP/bin/stukotei"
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
CALENDAR_TITLE="Календарь занятий"
ERROR_TITLE="Стукотей"
KEYBOARD_TITLE="Form4"

passed=0
failed=0
# check <what> <command...>: runs the command and tallies it; its status is
# the command's, whatever the tally stood at.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok   - $what"
        ((++passed))
        return 0
    fi
    echo "FAIL - $what"
    ((++failed))
    return 1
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

# sqlite3: the command-line shell over a History.db the trainer may be
# writing at that moment, waiting up to 10 s for its lock (without a timeout
# it answers "database is locked" at once, and a check reading once fails).
sqlite3() { command sqlite3 -cmd '.timeout 10000' "$@"; }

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

# menu_open <n>: F10 into the menu bar of the window with the keys, the
# arrows to its n-th item (from 1), and Enter, which opens a menu with its
# first row chosen.
menu_open() {
    local n=$1 i
    local -a keys=(F10)
    for ((i = 1; i < n; i++)); do keys+=(Right); done
    xdotool key "${keys[@]}" Return
}

# option_toggle <main window> <pid> <downs>: ticks or unticks the option that
# many rows down in "Настройка", and waits until the menu has closed.
option_toggle() {
    local window=$1 pid=$2 downs=$3 before popup
    before=$(windows_of "$pid" | wc -l)
    wait_focus "$window" || return 1
    menu_open 3
    wait_for 20 eval '[ "$(windows_of '"$pid"' | wc -l)" -gt '"$before"' ]' || return 1
    for ((i = 1; i < downs; i++)); do xdotool key Down; done
    xdotool key Return
    wait_for 20 eval '[ "$(windows_of '"$pid"' | wc -l)" -eq '"$before"' ]' || return 1
    wait_focus "$window"
}

# type_path <delay ms> <path>: a path is Latin, typed on the US layout.
type_path() {
    setxkbmap us
    type_text "$1" "$2"
    setxkbmap ru
}
# new_window <ids>: a window of the trainer $PID shown now and not among those ids.
new_window() {
    local id
    id=$(comm -13 <(sort <<<"$1") <(windows_of "$PID" | sort) | head -n1)
    [ -n "$id" ] && echo "$id"
}
# open_text <file>: "Тексты" → "Открыть текст…", the path typed into the file
# dialog of the trainer $PID. Sets TEXTS_MENU_HEIGHT to the menu's height.
open_text() {
    local file=$1 chooser before menu
    before=$(windows_of "$PID")
    menu_open 6
    menu=$(wait_for 20 new_window "$before") || return 1
    TEXTS_MENU_HEIGHT=$(window_geometry "$menu" | cut -d' ' -f4)
    xdotool key Return
    chooser=$(wait_window "$PID" "Открыть текст") && wait_focus "$chooser" || return 1
    type_path 20 "$file"
    xdotool key Return
}
# accept_message: the information box (what was changed and left out) taken
# with Enter, back to the main window $MAIN.
accept_message() {
    local box
    box=$(wait_window "$PID" "$ERROR_TITLE") && wait_focus "$box" || return 1
    xdotool key Return
    wait_focus "$MAIN"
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

# e2e_summary: the tally; fails if a check failed.
e2e_summary() {
    echo "e2e: $passed passed, $failed failed"
    ((failed == 0))
}
