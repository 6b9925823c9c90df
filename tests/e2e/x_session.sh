# A private X session for driving the trainer with real key events, shared by
# the end-to-end run and the benchmarks. Source it; every wait polls with a
# generous limit, so a loaded machine makes the run slower, not red.

# Temporary root of this session; everything it starts is ended by x_cleanup.
X_TMP=$(mktemp -d "${TMPDIR:-/tmp}/stukotei-x-XXXXXX")
chmod 755 "$X_TMP"
X_PIDS=()

# Cyrillic through xdotool needs a UTF-8 locale; C.UTF-8 is always there.
export LC_ALL=C.UTF-8

x_cleanup() {
    local pid
    for ((i = ${#X_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${X_PIDS[i]}
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    X_PIDS=()
    if [ -n "${E2E_KEEP:-}" ]; then echo "kept $X_TMP"; else rm -rf "$X_TMP"; fi
}

# wait_for <seconds> <command...>: polls every 50 ms until the command succeeds.
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# desktop_now: what the window manager has made of the windows: their
# stacking, places, sizes and map states, and which one is active.
desktop_now() {
    xwininfo -root -tree 2>/dev/null | grep -v '^ *$'
    xprop -root _NET_ACTIVE_WINDOW 2>/dev/null
}

# desktop_settled: polls until the window manager has done what it was
# asked, seen as the desktop holding still for five looks 100 ms apart (at
# most 10 seconds).
desktop_settled() {
    local last now same=0 deadline=$((SECONDS + 10))
    last=$(desktop_now)
    while ((same < 5 && SECONDS < deadline)); do
        sleep 0.1
        now=$(desktop_now)
        if [ "$now" = "$last" ]; then ((same++)); else same=0; last=$now; fi
    done
    return 0
}

# x_start <width>x<height> [window manager]: an X server on a free display
# with a window manager ready (openbox unless named: openbox, metacity, mutter
# or kwin_x11; xfwm4 needs its settings daemon and does not come up headless)
# and the Russian keymap, so xdotool types Cyrillic with real keycodes.
x_start() {
    local size=$1 wm=${2:-openbox} dir="$X_TMP/x$RANDOM"
    mkdir -p "$dir"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${size}x24" 3>"$dir/display" 2>"$dir/xvfb.log" &
    X_PIDS+=($!)
    wait_for 30 test -s "$dir/display" || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; return 1; }
    export DISPLAY=":$(head -n1 "$dir/display")"
    case $wm in
    openbox) openbox --startup "touch $dir/wm-ready" >"$dir/wm.log" 2>&1 & ;;
    metacity) metacity --sm-disable --no-composite >"$dir/wm.log" 2>&1 & ;;
    # Off any session bus and out of the user's settings: a window manager of
    # a big desktop would otherwise take its names on the bus of the desktop
    # the developer works in (or start a bus of its own that outlives the
    # run), and write to its configuration. It needs neither.
    mutter | kwin_x11)
        mkdir -p "$dir/config" "$dir/cache" "$dir/data"
        local -a command=(mutter --x11 --replace --sm-disable)
        [ "$wm" = kwin_x11 ] && command=(kwin_x11 --replace)
        env DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus" XDG_CONFIG_HOME="$dir/config" \
            XDG_CACHE_HOME="$dir/cache" XDG_DATA_HOME="$dir/data" QT_QPA_PLATFORM=xcb \
            "${command[@]}" >"$dir/wm.log" 2>&1 &
        ;;
    *) echo "unknown window manager $wm"; return 1 ;;
    esac
    X_PIDS+=($!)
    # Ready once it has announced itself on the root window.
    if [ "$wm" = openbox ]; then
        wait_for 30 test -e "$dir/wm-ready"
    else
        wait_for 30 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
    fi || { echo "$wm did not start"; cat "$dir/wm.log"; return 1; }
    setxkbmap ru
}

# x_stop: ends the newest X server and its window manager.
x_stop() {
    local n=${#X_PIDS[@]} pid
    for pid in "${X_PIDS[n - 1]}" "${X_PIDS[n - 2]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    X_PIDS=("${X_PIDS[@]:0:n-2}")
}

# windows_of <pid>: ids of the visible windows of a process.
windows_of() {
    xdotool search --onlyvisible --pid "$1" 2>/dev/null
}

# find_window <pid> <title>: prints the id of the visible window with that
# title (read from _NET_WM_NAME, which holds UTF-8).
find_window() {
    local id
    for id in $(windows_of "$1"); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$2" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# wait_window <pid> <title> [seconds]: the id once the window is shown (at
# most a minute unless told: a program started on a loaded machine, under the
# sanitizers, may take long to show its first window). Fails, with a line on
# standard error and nothing on standard output, if it is not shown by then
# or the process has ended: a caller must not go on with an empty id.
wait_window() {
    local limit=${3:-60} id
    local deadline=$((SECONDS + limit))
    while ! id=$(find_window "$1" "$2"); do
        if ! alive "$1"; then
            echo "       process $1 ended without showing \"$2\"" >&2
            return 1
        fi
        if ((SECONDS >= deadline)); then
            echo "       no window \"$2\" of process $1 shown within $limit s" >&2
            return 1
        fi
        sleep 0.05
    done
    echo "$id"
}

has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# wait_focus <window> [seconds]
wait_focus() {
    wait_for "${2:-30}" has_focus "$1"
}

# type_text <delay ms> <utf-8 text>: real X key events to the focused window.
type_text() {
    xdotool type --delay "$1" -- "$2"
}

# window_geometry <window>: "x y width height" of its client area on the screen.
window_geometry() {
    # Without an id xwininfo would wait for a click.
    [ -n "$1" ] || return 1
    xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# alive <pid>: running, not a zombie waiting to be reaped.
alive() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# wait_exit <pid> [seconds]: sets EXIT_CODE to the exit code of a child of
# this shell, or to "running" after the limit. Not in a subshell: only the
# parent can reap it.
wait_exit() {
    EXIT_CODE=running
    if wait_for "${2:-30}" eval '! alive '"$1"; then
        wait "$1"
        EXIT_CODE=$?
    fi
}
