# Section of the end-to-end run, sourced by run.sh after lib.sh, whose
# helpers it uses: the whole keyboard (capitals, digits, marks) typed with
# real key events under ru and, with "ЙЦУКЕН на любой раскладке", under us;
# a capital typed with the Shift of its own hand judged wrong; and a digit the
# history says is missed coming up more often with the weak letters ticked.

echo "# The whole keyboard typed with real key events"
x_start 1024x768 || { ((failed++)); return; }
KEYBOARD_LINES=$(dirname "$LINES")/stukotei_keyboard_lines

# whole_keyboard_toggle <main window> <pid> <row>: ticks or unticks the
# option that many rows down in "Настройка" → "Вся клавиатура" (the eighth
# row), and waits until the menus have closed.
whole_keyboard_toggle() {
    local window=$1 pid=$2 row=$3 before i
    before=$(windows_of "$pid" | wc -l)
    wait_focus "$window" || return 1
    menu_open 3
    wait_for 20 eval '[ "$(windows_of '"$pid"' | wc -l)" -gt '"$before"' ]' || return 1
    for ((i = 1; i < 8; i++)); do xdotool key Down; done
    xdotool key Right
    wait_for 20 eval '[ "$(windows_of '"$pid"' | wc -l)" -gt '"$((before + 1))"' ]' || return 1
    for ((i = 1; i < row; i++)); do xdotool key Down; done
    xdotool key Return
    wait_for 20 eval '[ "$(windows_of '"$pid"' | wc -l)" -eq '"$before"' ]' || return 1
    wait_focus "$window"
}
# to_us_keys <text>: what a US layout types on the keys the Russian layout
# types <text> with (the layout section has it too, when it runs).
declare -F to_us_keys >/dev/null || to_us_keys() {
    sed 'y/йцукенгшщзхъфывапролджэячсмитьбю.ёЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ,Ё/qwertyuiop[]asdfghjkl;'"'"'zxcvbnm,.\/`QWERTYUIOP{}ASDFGHJKL:"ZXCVBNM<>?~/' <<<"$1"
}
# to_us_marks <text>: the Russian layout's shifted number row as a US
# layout types it on the same keys; the letters, «.» and «,» are to_us_keys'.
to_us_marks() { sed 'y/"№;:?/@#$^\&/' <<<"$1"; }
history_of() { sqlite3 -batch -noheader -separator ' ' "$1/History.db" "$2"; }
# hint_pixels <window>: how many pixels of the hint's note colour it shows
# (the layout section has it too, when it runs).
declare -F hint_pixels >/dev/null || hint_pixels() {
    import -window "$1" png:- | convert - -format %c histogram:info:- |
        awk 'tolower($0) ~ /#ffffe1/ { n += $1 } END { print n + 0 }'
}

# whole_keyboard <layout> <lines as typed>: capitals, digits and marks ticked
# (and the layout option under us), four lines typed, the trainer left.
whole_keyboard() {
    local layout=$1 dir pid main dialog typed
    dir=$(workdir "whole-keyboard-$layout" "${SHIPPED[@]}")
    start_app "$dir"
    pid=$APP_PID
    dialog=$(wait_window "$pid" "$NAME_TITLE") && wait_focus "$dialog" && xdotool key Return
    main=$(wait_window "$pid" "$MAIN_TITLE")
    check "$layout: the main window takes the keys" wait_focus "$main" || return
    if [ "$layout" = us ]; then
        check "$layout: \"ЙЦУКЕН на любой раскладке\" ticked" option_toggle "$main" "$pid" 6
    fi
    check "$layout: \"Заглавные буквы\" ticked from the menu" whole_keyboard_toggle "$main" "$pid" 2
    check "$layout: \"Цифры\" ticked" whole_keyboard_toggle "$main" "$pid" 3
    check "$layout: \"Знаки препинания\" ticked" whole_keyboard_toggle "$main" "$pid" 4
    typed=$(printf '%s' "${KEYBOARD[@]}")
    if [ "$layout" = us ]; then typed=$(to_us_keys "$(to_us_marks "$typed")"); fi
    type_text 50 "$typed"
    sleep 0.5
    xdotool key Escape
    wait_exit "$pid" 30
    check "$layout: Escape ends the program with exit code 0" exited_cleanly "$dir"
    check "$layout: every character of the four lines judged right, the options kept with the training" equals \
        "$(history_of "$dir" "SELECT typed, errors, material FROM trainings")" "128 0 14"
}

mapfile -t KEYBOARD < <("$KEYBOARD_LINES" "$SEED" cdm 4)
echo "# the lines: ${KEYBOARD[*]}"
check "the lines hold capitals, digits and marks" eval \
    'printf "%s" "${KEYBOARD[*]}" | grep -q "[АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ].*" && printf "%s" "${KEYBOARD[*]}" | grep -q "[0-9]" && printf "%s" "${KEYBOARD[*]}" | grep -q "[,.]"'
setxkbmap ru
whole_keyboard ru
setxkbmap us
whole_keyboard us
setxkbmap ru

# The Shift of the key's own hand: with "Shift другой рукой" ticked the
# capitals drill's first capital typed with it is a wrong key with a note,
# with the other hand's Shift right.
echo "# A capital typed with the Shift of its own hand"
dir=$(workdir whole-keyboard-shift "${SHIPPED[@]}")
start_app "$dir"
pid=$APP_PID
dialog=$(wait_window "$pid" "$NAME_TITLE") && wait_focus "$dialog" && xdotool key Return
main=$(wait_window "$pid" "$MAIN_TITLE")
if check "shift: the main window takes the keys" wait_focus "$main"; then
    check "shift: \"Shift другой рукой\" ticked" whole_keyboard_toggle "$main" "$pid" 5
    check "shift: \"Заглавные буквы\" ticked" whole_keyboard_toggle "$main" "$pid" 2
    mapfile -t DRILL < <("$KEYBOARD_LINES" "$SEED" c 1)
    first=${DRILL[0]:0:1}
    # The home row's keys as X names them; the first five are the left hand's.
    home="ФЫВАПРОЛДЖЭ"
    keysyms=(Cyrillic_ef Cyrillic_yeru Cyrillic_ve Cyrillic_a Cyrillic_pe Cyrillic_er Cyrillic_o Cyrillic_el Cyrillic_de Cyrillic_zhe Cyrillic_e)
    at=${home%%"$first"*}
    at=${#at}
    if ((at < 5)); then same=Shift_L other=Shift_R; else same=Shift_R other=Shift_L; fi
    xdotool keydown "$same" key "${keysyms[at]}" keyup "$same"
    check "shift: the same hand's Shift brings the note" wait_for 10 eval '[ "$(hint_pixels '"$main"')" -gt 1000 ]'
    xdotool keydown "$other" key "${keysyms[at]}" keyup "$other"
    check "shift: the other hand's Shift takes it away" wait_for 10 eval '[ "$(hint_pixels '"$main"')" -eq 0 ]'
    xdotool key Escape
    wait_exit "$pid" 30
    check "shift: the same character twice, judged wrong, then right" equals \
        "$(history_of "$dir" "SELECT group_concat(expected || typed || correct, ' ') FROM keystrokes")" \
        "$first${first}0 $first${first}1"
fi

# A digit the history says is missed comes up more often: a History.db in
# which 7 was missed 60 times of 100 and the other digits never, then the
# weak letters and "Цифры" ticked and eight lines typed through. The lines are
# those the session makes with the weights read from that file.
echo "# A missed digit comes back more often"
dir=$(workdir whole-keyboard-weak "${SHIPPED[@]}")
if check "weak: a history in which 7 was missed" "$KEYBOARD_LINES" --missed "$dir/History.db" "Проверка" 7; then
    mapfile -t WEAK < <("$KEYBOARD_LINES" "$SEED" wd 8 "$dir/History.db" "Проверка")
    mapfile -t EVEN < <("$KEYBOARD_LINES" "$SEED" wd 8)
    echo "# the lines: ${WEAK[*]}"
    start_app "$dir"
    pid=$APP_PID
    dialog=$(wait_window "$pid" "$NAME_TITLE") && wait_focus "$dialog" && type_text 50 "Проверка" && xdotool key Return
    main=$(wait_window "$pid" "$MAIN_TITLE")
    if check "weak: the main window takes the keys" wait_focus "$main"; then
        check "weak: \"Упражнения на трудные буквы\" ticked" option_toggle "$main" "$pid" 7
        check "weak: \"Цифры\" ticked" whole_keyboard_toggle "$main" "$pid" 3
        type_text 50 "$(printf '%s' "${WEAK[@]}")"
        sleep 0.5
        xdotool key Escape
        wait_exit "$pid" 30
        check "weak: Escape ends the program with exit code 0" exited_cleanly "$dir"
        last="(SELECT max(id) FROM trainings)"
        check "weak: the eight lines shown were those of the weights, every key right" equals \
            "$(history_of "$dir" "SELECT typed, errors, material FROM trainings WHERE id = $last")" "256 0 4"
        # The six mixed lines after the two drills (of the digits, of the level's letters).
        read -r sevens threes < <(history_of "$dir" \
            "SELECT sum(expected = '7'), sum(expected = '3') FROM keystrokes WHERE training_id = $last
             AND seq >= (SELECT min(seq) FROM keystrokes WHERE training_id = $last) + 64")
        even=$(printf '%s' "${EVEN[@]:2}" | tr -cd 7 | wc -c)
        echo "# in the mixed lines 7 was asked $sevens times, 3 $threes times; 7 without the history: $even"
        check "weak: the missed 7 came up more often than the 3 never missed" test "${sevens:-0}" -gt "${threes:-0}"
        check "weak: and more often than without the history" test "${sevens:-0}" -gt "$((2 * even))"
    fi
fi
x_stop
