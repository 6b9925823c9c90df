#!/usr/bin/env bash
# Builds the trainer and its benchmarks and prints the figures:
#  1. in the process, offscreen: one judged keystroke with the repaints of the
#     main window and the keyboard window; Default.txt, the generator and
#     Records.dat on big inputs at 1x, 2x and 4x (with the peak and kept
#     memory of each Default.txt); the weak-letter drill on
#     synthetic learners against the even mixing, and its cost with a
#     History.db of 5 million keystrokes; the statistics window opened on a
#     History.db of 10,000 trainings and 5 million keystrokes, and its module's
#     first load; the check of a 300 MB History.db before a run's first write;
#     the calendar of practice days over ten years of daily
#     trainings; the words each level's letters make, and opening a 5 MB text;
#  2. under Xvfb with openbox, watched from outside: start-up until the
#     windows are first drawn, and peak memory;
#  3. whole-process CPU per keystroke while real X key events arrive ten a second;
#  4. with a PulseAudio server and a virtual output: peak memory at idle
#     after start, the CPU an idle trainer costs, the time from a key to its
#     sound reaching the output, the CPU of a key's sound to the trainer and
#     the server at ten keys a second, and peak memory once sounds have played
#     (skipped without pulseaudio).
# Benchmarks, not tests: nothing here fails on a slow figure, only when a run
# did not do what it measures.
#   STUKOTEI_BUILD_DIR    build directory (default build)
#   STUKOTEI_BENCH_RUNS   start-up runs (default 7)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${STUKOTEI_BUILD_DIR:-$root/build}
runs=${STUKOTEI_BENCH_RUNS:-7}
bash "$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTUKOTEI_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" \
    --target stukotei stukotei_bench stukotei_map_probe stukotei_module_probe stukotei_sound_probe stukotei_lines stukotei_keyboard_mix \
    stukotei_texts_bench stukotei_book >/dev/null
app=$build/app/stukotei
probe=$build/bench/stukotei_map_probe

echo "== in process (offscreen)"
"$build/bench/stukotei_bench" rules 100000 keystroke 5000 inputs 50 1000000 weak 20 weakhistory 5000000 \
    statistics 10000 5000000 calendar 10 3 integrity 300 2>/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/stukotei_module_probe" "$build/app" 2>/dev/null
# The whole keyboard's lines against the mix the README states, and the time to make one.
"$build/bench/stukotei_keyboard_mix" 1000

echo "== words and texts"
"$build/bench/stukotei_texts_bench" levels "$build/data/Words.txt"
# A 5 MB novel made from the word list, in UTF-8 and in Windows-1251.
book_dir=$(mktemp -d "${TMPDIR:-/tmp}/stukotei-book.XXXXXX")
"$build/tests/e2e/stukotei_book" write "$build/data/Words.txt" 5 "$book_dir/book.txt" "$book_dir/book-cp1251.txt"
"$build/bench/stukotei_texts_bench" open "$book_dir/book.txt"
"$build/bench/stukotei_texts_bench" open "$book_dir/book-cp1251.txt"
rm -rf -- "$book_dir"

source "$root/tests/e2e/x_session.sh"
trap x_cleanup EXIT
x_start 1024x768
export TZ=UTC
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -n1)
# The wall clock only; file times stay real (see tests/e2e/run.sh).
clock=(LD_PRELOAD="$faketime_lib" FAKETIME="2026-01-01 00:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1)
run_env=(QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy)

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { awk -v what="$1" -v title="$2" '$1 == what && index($0, title) { print $2; exit }' "$3"; }

echo "== start-up under Xvfb + openbox, $runs runs (ms from exec; memory in KiB)"
echo "   keyboard drawn | name dialog drawn | Enter -> main window drawn | VmHWM at main paint | max RSS at exit"
: >"$X_TMP/dialog" ; : >"$X_TMP/main" ; : >"$X_TMP/rss"
for ((run = 1; run <= runs; run++)); do
    dir="$X_TMP/start$run"
    mkdir -p "$dir"
    cp "$root"/data/* "$dir/"
    out="$dir.probe"
    (cd "$dir" && exec env "${run_env[@]}" "$probe" "$app") >"$out" 2>"$dir.err" &
    pid=$!
    wait_for 30 grep -q "^paint .* Сбор сведеней" "$out" || { echo "run $run: no name dialog"; cat "$dir.err"; exit 1; }
    dialog=$(field paint "Сбор сведеней" "$out")
    # The name dialog waits for the user; the rest of the start is timed from
    # the Enter that closes it.
    sleep 0.3
    enter_ms=$(($(date +%s%3N)))
    xdotool key Return
    wait_for 30 grep -q "^paint .* Тренажер Стукотей" "$out" || { echo "run $run: no main window"; exit 1; }
    xdotool key Escape
    wait "$pid"
    start_epoch=$(awk '$1 == "start" { print $2 }' "$out")
    main_after_enter=$(awk -v s="$start_epoch" -v e="$enter_ms" '$1 == "paint" && index($0, "Тренажер") { printf "%.1f", s + $2 - e; exit }' "$out")
    keyboard=$(field paint Form4 "$out")
    hwm=$(awk '$1 == "paint" && index($0, "Тренажер") { print $NF; exit }' "$out")
    maxrss=$(awk '$1 == "exit" { print $4 }' "$out")
    printf '   run %d: %14s | %17s | %26s | %19s | %s\n' "$run" "$keyboard" "$dialog" "$main_after_enter" "$hwm" "$maxrss"
    echo "$dialog" >>"$X_TMP/dialog"
    echo "$main_after_enter" >>"$X_TMP/main"
    # The larger of the two readings: the kernel's high-water mark while the
    # main window is first drawn, and the maximum resident size at exit.
    echo $((hwm > maxrss ? hwm : maxrss)) >>"$X_TMP/rss"
done
d=$(median <"$X_TMP/dialog")
m=$(median <"$X_TMP/main")
r=$(median <"$X_TMP/rss")
echo "start-up: median $d ms from exec to the name dialog drawn, $m ms from its Enter to the main window drawn"
awk -v d="$d" -v m="$m" -v r="$r" 'BEGIN {
    printf "start-up: the program'\''s own start-up work %.1f ms (target under 80); peak memory %.1f MiB at idle with the audio library loaded (SDL'\''s silent driver, as where there is no sound server)\n", d + m, r / 1024 }'

echo "== CPU per keystroke with real X key events, ten a second"
dir="$X_TMP/cpu"
mkdir -p "$dir"
cp "$root"/data/* "$dir/"
: >"$dir/Records.dat"
seed=$(env "${clock[@]}" date +%s)
lines=$("$build/tests/e2e/stukotei_lines" "$seed" 1 4 | tr -d '\n')
keys=${lines:0:100}  # characters, not bytes: LC_ALL is C.UTF-8
(cd "$dir" && exec env "${clock[@]}" "${run_env[@]}" "$app") >"$dir.out" 2>"$dir.err" &
pid=$!
dialog=$(wait_window "$pid" "Сбор сведеней") && wait_focus "$dialog"
type_text 50 "Замер"
xdotool key Return
main=$(wait_window "$pid" "Тренажер Стукотей") && wait_focus "$main"
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
sleep 1
idle0=$(ticks "$pid"); sleep 5; idle1=$(ticks "$pid")
cpu0=$(ticks "$pid")
t0=$(date +%s%N)
# One key every 100 ms by the clock; xdotool's own delay does not keep a rate.
for ((i = 0; i < 100; i++)); do
    now=$(date +%s%N)
    wait_ns=$((t0 + i * 100000000 - now))
    ((wait_ns <= 0)) || sleep "$(printf '0.%09d' "$wait_ns")"
    xdotool type -- "${keys:i:1}"
done
t1=$(date +%s%N)
sleep 0.5
cpu1=$(ticks "$pid")
awk -v c0="$cpu0" -v c1="$cpu1" -v i0="$idle0" -v i1="$idle1" -v t0="$t0" -v t1="$t1" -v hz="$hz" 'BEGIN {
    seconds = (t1 - t0) / 1e9 + 0.5
    cpu = (c1 - c0) / hz * 1000; idle = (i1 - i0) / hz * 1000 / 5 * seconds
    printf "cpu: 100 keys in %.1f s (%.1f a second); process CPU %.0f ms, of which %.0f ms idle rate\n", (t1 - t0) / 1e9, 100 / ((t1 - t0) / 1e9), cpu, idle
    printf "cpu: %.2f ms of whole-process CPU per keystroke (%.2f ms above idle; target under 1.5)\n", cpu / 100, (cpu - idle) / 100 }'
# The keys must all have been judged correct: end the training and read the record.
wrong=()
for ((i = 0; i < 40; i++)); do wrong+=(Cyrillic_zhe); done
xdotool key --delay 30 "${wrong[@]}"
records=$(wait_window "$pid" "Рекорды" 60) && wait_focus "$records"
xdotool key Return
wait_focus "$main"
xdotool key Escape
wait "$pid"
typed=$(tr -d '\r' <"$dir/Records.dat" | sed -n 3p)
if [ "$typed" != 100 ]; then
    echo "cpu: the training recorded $typed correct keys, not 100: the figure above is void"
    exit 1
fi
echo "cpu: all 100 keys were judged correct (Records.dat)"

echo "== sound through a PulseAudio server with a virtual output"
sound_probe=$build/bench/stukotei_sound_probe
if ! command -v pulseaudio >/dev/null || ! command -v parec >/dev/null || [ ! -x "$sound_probe" ]; then
    echo "sound: skipped (needs pulseaudio, pulseaudio-utils and libxtst-dev)"
    exit 0
fi
# A private server of our own, ended with the X session.
pulse_dir="$X_TMP/pulse"
mkdir -p -m 700 "$pulse_dir"
pulse_env=(XDG_RUNTIME_DIR="$pulse_dir" HOME="$pulse_dir" PULSE_RUNTIME_PATH="$pulse_dir/pulse")
env "${pulse_env[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --load="module-null-sink sink_name=bench" --load=module-native-protocol-unix \
    --log-target=file:"$pulse_dir/log" &
pulse_pid=$!
X_PIDS+=("$pulse_pid")
wait_for 30 env "${pulse_env[@]}" pactl info >/dev/null 2>&1 || { echo "sound: the sound server did not start"; exit 1; }
# The server that answers, as it names itself: its CPU is what is counted.
server_pid=$(cat "$pulse_dir/pulse/pid" 2>/dev/null || echo "$pulse_pid")
[ "$server_pid" = "$pulse_pid" ] || { echo "sound: the server that answers is not the one started (pid $server_pid)"; X_PIDS+=("$server_pid"); }
# CPU of all live threads of a process, in ns.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
dir="$X_TMP/sound"
mkdir -p "$dir"
cp "$root"/data/* "$dir/"
(cd "$dir" && exec env -u SDL_AUDIODRIVER QT_QPA_PLATFORM=xcb "${pulse_env[@]}" "$app") >"$dir.out" 2>"$dir.err" &
pid=$!
dialog=$(wait_window "$pid" "Сбор сведеней") && wait_focus "$dialog"
type_text 50 "Звук"
xdotool key Return
main=$(wait_window "$pid" "Тренажер Стукотей") && wait_focus "$main"
# The goal's figure: the trainer started and idle, a sound server there.
sleep 1
idle_hwm=$(awk '/^VmHWM/ { print $2 }' /proc/"$pid"/status)
# "ж" is in no line of level 1: every press is a wrong key and plays its
# sound, and twenty of them stay under the error limit. First each key after
# the device has rested (gaps longer than its rest), then in quick succession.
probe() { env "${pulse_env[@]}" "$sound_probe" bench.monitor 47 10 "$1" | tail -n1; }
rested=$(probe 3000) || { echo "sound: a key after a rest was not heard: $rested"; exit 1; }
open=$(probe 200) || { echo "sound: a key was not heard: $open"; exit 1; }
# The CPU a key's sound costs the trainer and the server at ten keys a
# second, fifteen keys more (35 errors in all, under the limit).
keys=()
for ((i = 0; i < 15; i++)); do keys+=(Cyrillic_zhe); done
k0=$(cpu_ns "$pid"); p0=$(cpu_ns "$server_pid")
xdotool key --delay 100 "${keys[@]}"
sleep 0.3
k1=$(cpu_ns "$pid"); p1=$(cpu_ns "$server_pid")
# Idle once the last sound has ended and the device has rested.
idle_seconds=10
sleep 3
t0=$(cpu_ns "$pid"); s0=$(cpu_ns "$server_pid")
sleep "$idle_seconds"
t1=$(cpu_ns "$pid"); s1=$(cpu_ns "$server_pid")
hwm=$(awk '/^VmHWM/ { print $2 }' /proc/"$pid"/status)
xdotool key Escape
wait "$pid"
echo "sound: key to sound, each key after a rest: $rested"
echo "sound: key to sound, keys in quick succession: $open"
awk -v k0="$k0" -v k1="$k1" -v p0="$p0" -v p1="$p1" 'BEGIN {
    printf "sound: CPU per key at ten keys a second: the sound server %.2f ms (target under 1), the trainer %.2f ms\n", (p1 - p0) / 1e6 / 15, (k1 - k0) / 1e6 / 15 }'
awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v t="$idle_seconds" -v h="$hwm" -v i="$idle_hwm" 'BEGIN {
    printf "sound: idle after the sounds, %d s: the trainer %.2f ms of CPU a second (target under 1), the sound server %.2f\n", t, (t1 - t0) / 1e6 / t, (s1 - s0) / 1e6 / t
    printf "sound: peak memory at idle after start with a live sound server %.1f MiB (target under 38)\n", i / 1024
    printf "sound: peak memory with sounds played %.1f MiB (target under 38)\n", h / 1024 }'
