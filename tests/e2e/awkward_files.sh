# Section of the end-to-end run, sourced by run.sh after lib.sh, whose
# helpers it uses: awkward files and no sound; the trainer still runs, and a
# training still ends in Records.dat.

echo "# Awkward files: the trainer still runs, and a training still ends in Records.dat"
x_start 1024x768 || { ((failed++)); return; }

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
menu_open 3 && wait_for 20 eval '[ "$(windows_of '"$pid"' | wc -l)" -gt '"$before"' ]'
xdotool key Down Return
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
x_stop
