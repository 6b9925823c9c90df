#!/usr/bin/env bash
# Starts two builds of the trainer in turn under one Xvfb + openbox and
# prints, for each, the medians of: the time from exec to its first window
# drawn and to the name dialog drawn; the CPU it had spent by then (all
# threads, user and system); the time from the Enter that closes the dialog
# (pressed 300 ms after it was drawn) to the main window drawn; the CPU spent
# by then, and one second later, when what the start leaves for after the
# windows are up is done. Then the medians of the paired differences, second
# minus first. The order alternates from one start to the next, so that a
# machine growing busier weighs on both alike.
#   scripts/start-compare.sh FIRST_BINARY SECOND_BINARY [STARTS]   (default 32)
# Each start runs in a fresh folder holding the shipped data files, with
# SDL's silent driver, as scripts/bench.sh starts the trainer. The probe is
# taken from STUKOTEI_BUILD_DIR (default build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if (($# < 2)); then
    echo "usage: $0 FIRST_BINARY SECOND_BINARY [STARTS]" >&2
    exit 2
fi
binaries=("$(realpath "$1")" "$(realpath "$2")")
starts=${3:-32}
build=${STUKOTEI_BUILD_DIR:-$root/build}
probe=$build/bench/stukotei_map_probe
[ -x "$probe" ] || cmake --build "$build" --target stukotei_map_probe >/dev/null
for binary in "${binaries[@]}"; do
    [ -x "$binary" ] || { echo "$binary: not a program" >&2; exit 2; }
done
dialog_title="Сбор сведеней"
main_title="Тренажер Стукотей"
settle_ms=1000

source "$root/tests/e2e/x_session.sh"
trap x_cleanup EXIT
x_start 1024x768
run_env=(QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy)

# start <which>: one start of binary <which> through the name dialog to the
# main window; prints one line: first window, dialog, CPU then, Enter to the
# main window, CPU then, CPU a second later.
start() {
    local dir out
    dir=$(mktemp -d "$X_TMP/start.XXXXXX")
    cp "$root"/data/* "$dir/"
    out=$(cd "$dir" && exec env "${run_env[@]}" "$probe" --cpu-at "$dialog_title" 0 \
        --key-at "$dialog_title" 300 Return --cpu-at "$main_title" 0 --end-at "$main_title" "$settle_ms" \
        "${binaries[$1]}" 2>"$dir.err")
    rm -rf -- "$dir"
    awk -v d="$dialog_title" -v m="$main_title" '
        $1 == "paint" && first == "" { first = $2 }
        $1 == "paint" && index($0, d) && dialog == "" { dialog = $2 }
        $1 == "paint" && index($0, m) && main == "" { main = $2 }
        $1 == "key" { key = $2 }
        $1 == "cpu" { cpu[++n] = $3 }
        END {
            if (dialog == "" || main == "" || key == "" || n != 3) exit 1
            printf "%s %s %s %.1f %s %s\n", first, dialog, cpu[1], main - key, cpu[2], cpu[3]
        }' <<<"$out" || { echo "$out"; return 1; }
}

for which in 0 1; do : >"$X_TMP/results$which"; done
for ((run = 1; run <= starts; run++)); do
    order=(0 1)
    ((run % 2)) || order=(1 0)
    for which in "${order[@]}"; do
        if ! line=$(start "$which"); then
            echo "run $run of ${binaries[$which]}: the windows did not come up as expected:" >&2
            printf '%s\n' "$line" >&2
            exit 1
        fi
        echo "$line" >>"$X_TMP/results$which"
    done
done

columns=6
# median <column> <file>, or of the paired differences with a second file.
median() {
    if [ $# -eq 3 ]; then
        paste -d' ' "$2" "$3" | awk -v c="$1" -v n="$columns" '{ print $(c + n) - $c }'
    else
        awk -v c="$1" '{ print $c }' "$2"
    fi | sort -g | awk '{ v[NR] = $1 } END { printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() {
    local c cells=()
    for ((c = 1; c <= columns; c++)); do cells+=("$(median "$c" "$@")"); done
    printf '%s\n' "${cells[@]}"
}
format='%-9s | %7s | %7s | %7s | %10s | %7s | %s\n'
echo "$starts starts of each in turn under Xvfb + openbox; medians in ms"
printf "$format" "" "first" "name" "CPU" "Enter to" "CPU" "CPU"
printf "$format" "" "window" "dialog" "then" "main window" "then" "${settle_ms} ms on"
printf "$format" first $(row "$X_TMP/results0")
printf "$format" second $(row "$X_TMP/results1")
printf "$format" "2nd - 1st" $(row "$X_TMP/results0" "$X_TMP/results1")
echo "first:  ${binaries[0]}"
echo "second: ${binaries[1]}"
