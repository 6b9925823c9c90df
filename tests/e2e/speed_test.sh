# Section of the end-to-end run, sourced by run.sh after lib.sh, whose
# helpers it uses: a one-minute speed test on a passage of a learner's text,
# typed with real key events and known errors, whose result window (saved as
# its PDF sheet) and History.db row must give the figures worked out below by
# hand; then the text's place, moved past the passage, and a second test on
# the same text that starts there and is ended by Escape.
#
# The minute is the run's: the wall clock stands still (libfaketime, read
# from a file the run rewrites) and the trainer's steady clock follows it
# (STUKOTEI_CLOCK=wall), so every key of a batch is judged at the second the
# run set, and the minute ends when the run moves the clock to it. The
# trainer's timers run on the real clock: the countdown's timer must notice
# the minute up by itself, with no key pressed.

echo "# A one-minute speed test on a text, under a clock the run moves"
x_start 1024x768 || { ((failed++)); return; }

# The text: one line of practice a paragraph.
SPEED_LINES=(
    "Утро было тихим и ясным."
    "Мы пошли к реке за водой."
    "Вода была холодной и чистой."
    "Потом мы сели на берегу."
    "Солнце поднялось над лесом."
    "День обещал быть долгим."
    "Вечером мы вернулись домой."
)
SPEED_TEXT="$X_TMP/morning.txt"
printf '%s\n' "${SPEED_LINES[@]}" >"$SPEED_TEXT"
# line_start <n>: where line n starts in the text, counted in characters
# (the locale is UTF-8): the lines before it and a line break each.
line_start() {
    local n=$1 i at=0
    for ((i = 0; i < n; i++)); do at=$((at + ${#SPEED_LINES[i]} + 1)); done
    echo "$at"
}

CLOCK_FILE="$X_TMP/clock.rc"
# set_clock <hh:mm:ss>: the trainer's clock, on 1 January 2026, standing there.
set_clock() { echo "2026-01-01 $1" >"$CLOCK_FILE.new" && mv "$CLOCK_FILE.new" "$CLOCK_FILE"; }
set_clock 00:00:00

# at_rest <pid>: polls until the process's CPU time holds still for five
# looks 100 ms apart (at most 20 seconds): the keys sent are judged.
at_rest() {
    local last now same=0 deadline=$((SECONDS + 20))
    last=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    while ((same < 5 && SECONDS < deadline)); do
        sleep 0.1
        now=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
        if [ "$now" = "$last" ]; then ((same++)); else same=0; last=$now; fi
    done
}

speed_db() { sqlite3 "$SPEED_DIR/History.db" "$1"; }
speed_place() { speed_db "SELECT position FROM texts"; }

# open_speed_test: "Тексты" → "Проверка скорости…", the menu's last row; sets DIALOG.
open_speed_test() {
    wait_focus "$MAIN" || return 1
    menu_open 6
    sleep 0.3
    xdotool key Up Return
    DIALOG=$(wait_window "$PID" "Проверка скорости") && wait_focus "$DIALOG"
}

speed_test_run() {
    SPEED_DIR=$(workdir speed-test "${SHIPPED[@]}")
    local -a real_clock=("${CLOCK[@]}")
    CLOCK=(LD_PRELOAD="$FAKETIME_LIB" FAKETIME_TIMESTAMP_FILE="$CLOCK_FILE" FAKETIME_NO_CACHE=1
           FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 STUKOTEI_CLOCK=wall)
    start_app "$SPEED_DIR"
    CLOCK=("${real_clock[@]}")
    PID=$APP_PID
    local dialog
    dialog=$(wait_window "$PID" "$NAME_TITLE") && wait_focus "$dialog" && type_text 50 "Тест" && xdotool key Return
    MAIN=$(wait_window "$PID" "$MAIN_TITLE")
    check "speed test: the main window takes the keys" wait_focus "$MAIN" || return
    check "speed test: the text opens from \"Тексты\"" open_text "$SPEED_TEXT" || return
    check "speed test: the message on opening comes and goes with Enter" accept_message || return
    sleep 0.3

    # A training on the text: its first line typed through.
    type_text 30 "${SPEED_LINES[0]}"
    sleep 0.3
    check "speed test: the training keeps the text's place after its first line" \
        wait_for 20 eval '[ "$(speed_place)" = "$(line_start 1)" ]'

    # The test: one minute, on a passage of the text, from its place. Each
    # batch of keys is judged before the clock moves on: a batch that ends a
    # line is seen done when History.db has the text's place after it, the
    # last one when the trainer has come to rest.
    check "speed test: \"Проверка скорости…\" opens its dialog" open_speed_test || return
    xdotool key Tab Down Return
    wait_focus "$MAIN"
    set_clock 00:10:00
    # At 0 s: the second line, no error.
    type_text 30 "${SPEED_LINES[1]}"
    check "speed test: the test starts at the text's place and keeps it line by line" \
        wait_for 20 eval '[ "$(speed_place)" = "$(line_start 2)" ]'
    set_clock 00:10:25
    # At 25 s: the third line, with "ж" twice where it is not asked for.
    type_text 30 "Вода была холождной и чисжтой."
    wait_for 20 eval '[ "$(speed_place)" = "$(line_start 3)" ]'
    set_clock 00:10:59
    # At 59 s, the last second: the fourth line with one "ж", and "Сол" of the fifth.
    type_text 30 "Потомж мы сели на берегу."
    wait_for 20 eval '[ "$(speed_place)" = "$(line_start 4)" ]'
    type_text 30 "Сол"
    at_rest "$PID"
    check "speed test: no result before the minute is up" eval '! find_window "$PID" "Результат проверки скорости" >/dev/null'
    set_clock 00:11:00
    local result
    result=$(wait_window "$PID" "Результат проверки скорости" 30)
    check "speed test: the minute up, the countdown ends the test with its result window" test -n "$result" || return
    wait_focus "$result"

    # The result sheet: "Сохранить как PDF…" is the next control, and the
    # save dialog offers a name in the working folder.
    xdotool key Tab space
    local save sheet="$SPEED_DIR/Проверка скорости 2026-01-01 Тест.pdf"
    save=$(wait_window "$PID" "Сохранить как PDF") && wait_focus "$save"
    xdotool key Return
    check "speed test: the result sheet is saved where the dialog offered" wait_for 20 test -s "$sheet"
    # 80 characters in the minute: 25 of the second line, 28 of the third,
    # 24 of the fourth and 3 of the fifth; 3 errors. Net: 80 - 3 x 10 = 50
    # a minute; accuracy 80 / 83 = 96.39 %, shown in tenths, truncated.
    local expected
    expected=$(printf '%s\n' "Скорость без вычетов: 80 зн/мин" "Набрано знаков: 80" "Ошибки: 3" "Исправления: 0" \
        "Точность: 96,3 %" "Чистая скорость: 50 зн/мин" \
        "Правило подсчёта: экзаменационное — минус 10 знаков за каждую ошибку")
    check "speed test: the sheet holds the figures worked out by hand" \
        equals "$(pdftotext -layout "$sheet" - 2>/dev/null | sed 's/^ *//; s/  */ /g' |
            grep -A6 '^Скорость без вычетов:')" "$expected"
    check "speed test: the sheet names the learner, the day and the text" \
        eval 'pdftotext -layout "$sheet" - | sed "s/  */ /g" | grep -q "^Имя: Тест" &&
              pdftotext -layout "$sheet" - | sed "s/  */ /g" | grep -q "^Дата: 01.01.2026 00:10" &&
              pdftotext -layout "$sheet" - | sed "s/  */ /g" | grep -q "^Материал: текст «morning»"'
    wait_focus "$result"
    xdotool key Escape
    wait_focus "$MAIN"

    local kept="test|60|60|80|3|2026-01-01T00:10:00+00:00|2026-01-01T00:11:00+00:00|1|time_up"
    stored_test() {
        speed_db "SELECT mode, test_seconds, seconds, typed, errors, started_at, ended_at, text_id, end_reason
                  FROM trainings WHERE mode = 'test'"
    }
    wait_for 10 eval '[ "$(stored_test)" = "$kept" ]'
    check "speed test: History.db keeps the test: a minute from 00:10:00 to 00:11:00, 80 characters, 3 errors, on the text" \
        equals "$(stored_test)" "$kept"
    # The fifth line was begun when the time was up: the text goes on past it.
    check "speed test: the text's place moves past the line begun when the time was up" \
        equals "$(speed_place)" "$(line_start 5)"

    # A second test on the text starts there: its sixth line typed through
    # without an error, then Escape ends the test without a result, kept as
    # a training on the text, and so is its place.
    check "speed test: the dialog opens again" open_speed_test || return
    xdotool key Return
    wait_focus "$MAIN"
    sleep 0.5
    set_clock 00:20:00
    type_text 30 "${SPEED_LINES[5]}"
    wait_for 20 eval '[ "$(speed_place)" = "$(line_start 6)" ]'
    xdotool key Escape
    kept="text|1|${#SPEED_LINES[5]}|0"
    second_test() {
        speed_db "SELECT mode, test_seconds IS NULL, typed, errors FROM trainings
                  WHERE started_at = '2026-01-01T00:20:00+00:00'"
    }
    wait_for 10 eval '[ "$(second_test)" = "$kept" ]'
    check "speed test: the second test starts past the first: its line typed without an error, kept as a training" \
        equals "$(second_test)" "$kept"
    check "speed test: Escape leaves the place after the lines typed through" equals "$(speed_place)" "$(line_start 6)"
    check "speed test: Escape shows no result" eval '! find_window "$PID" "Результат проверки скорости" >/dev/null'
    xdotool key Escape
    wait_exit "$PID" 30
    check "speed test: out of the test Escape ends the trainer with exit code 0" exited_cleanly "$SPEED_DIR"
}

speed_test_run
x_stop
