# Section of the end-to-end run, sourced by run.sh after lib.sh, whose
# helpers it uses: ЙЦУКЕН on any layout, the physical keys judged as the Russian
# layout has them.

echo "# ЙЦУКЕН on any layout: the physical keys judged as the Russian layout has them"
x_start 1024x768 || { ((failed++)); return; }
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
