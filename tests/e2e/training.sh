# Section of the end-to-end run, sourced by run.sh after lib.sh, whose
# helpers it uses: a training typed with real key events, kept in Records.dat and
# History.db.

echo "# A training typed with real key events"
x_start 1024x768 || { ((failed++)); return; }
dir=$(workdir train "${SHIPPED[@]}")
cp "$dir/Records.dat" "$X_TMP/Records.before"
start_app "$dir"
pid=$APP_PID
keyboard=$(wait_window "$pid" "$KEYBOARD_TITLE") ; check "the keyboard window is shown" test -n "$keyboard"
check "it is docked along the bottom, the full width of the screen" equals "$(window_geometry "$keyboard")" "0 477 1024 291"
dialog=$(wait_window "$pid" "$NAME_TITLE")
check "the name dialog comes up" test -n "$dialog"
check "before the main window is seen" eval '! find_window '"$pid"' "$MAIN_TITLE" >/dev/null'
# Made ready while the name is typed, not at the first key of the training.
check "the audio library is loaded while the dialog waits for the name" wait_for 20 grep -q libSDL2 "/proc/$pid/maps"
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
x_stop
