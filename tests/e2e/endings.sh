# Section of the end-to-end run (sourced by run.sh after lib.sh, whose helpers it uses):
# the ends a desktop program meets besides its window being closed. SIGTERM
# (logging out, shutting down), SIGHUP (its terminal gone), SIGINT (Ctrl+C in
# the terminal of scripts/run.sh) and the X server going away must keep the
# training in progress in History.db as Escape does. And a start that asks
# for Wayland, which goes through X.

# count_pixels <window>: how many pixels of the yellow of the count of
# right keys it shows (nothing else in the main window is that yellow).
count_pixels() {
    import -window "$1" png:- | convert - -format %c histogram:info:- |
        awk 'tolower($0) ~ /#ffff00/ { n += $1 } END { print n + 0 }'
}

# type_some <pid>: the name dialog answered and the first keys of the
# line typed right, and judged; sets MAIN.
type_some() {
    local pid=$1 dialog zero
    dialog=$(wait_window "$pid" "$NAME_TITLE") && wait_focus "$dialog" && xdotool key Return
    MAIN=$(wait_window "$pid" "$MAIN_TITLE") && wait_focus "$MAIN" || return 1
    wait_for 20 eval '[ "$(count_pixels "$MAIN")" -gt 0 ]' || return 1
    zero=$(count_pixels "$MAIN")
    type_text 50 "${LINE[0]:0:5}"
    # The keys reach the trainer as X events, the signal apart from them: it
    # is sent once the count no longer shows 0, a key judged.
    wait_for 20 eval '[ "$(count_pixels "$MAIN")" != "$zero" ]'
}

# kept_on_leaving <dir>: one training in History.db, ended by leaving the
# program, with its judged keys (all right; up to the five typed).
kept_on_leaving() {
    local kept
    kept=$(sqlite3 -batch -noheader -separator ' ' "$1/History.db" \
        "SELECT count(*), group_concat(end_reason), sum(errors),
                (SELECT count(*) FROM keystrokes), (SELECT sum(correct) FROM keystrokes) FROM trainings" 2>&1)
    case $kept in
    "1 exit 0 "[1-5]" "[1-5]) [ "${kept##* }" = "$(cut -d' ' -f4 <<<"$kept")" ] && return 0 ;;
    esac
    echo "       History.db holds (trainings, end reasons, errors, keys, right keys): $kept"
    return 1
}

endings_checks() {
    echo "# Wayland asked for goes through X; signals and a lost X display keep the training in progress"
    x_start 1024x768 || return 1
    local signal dir pid
    # Wayland asked for by name, with an X display at hand (XWayland's part
    # played by Xvfb): the trainer goes through X and says so.
    dir=$(workdir wayland-asked "${SHIPPED[@]}")
    start_app "$dir" bash -c 'exec "$@" -platform wayland' wayland-asked
    pid=$APP_PID
    check "Wayland asked for: the name dialog comes up on X" eval 'wait_window '"$pid"' "$NAME_TITLE" >/dev/null'
    check "Wayland asked for: one line says it goes through XWayland" \
        grep -qxF "stukotei: going through XWayland: on Wayland the on-screen keyboard cannot dock" "$dir.err"
    kill "$pid"
    wait_exit "$pid" 30

    for signal in TERM HUP INT; do
        dir=$(workdir "signal-$signal" "${SHIPPED[@]}")
        # A job of a script starts with SIGINT ignored, a run started under
        # nohup with SIGHUP ignored, and the trainer keeps a signal ignored
        # that it was handed ignored (nohup): each is handed it at its default.
        start_app "$dir" env --default-signal=TERM,HUP,INT
        pid=$APP_PID
        check "SIG$signal: the training begins" type_some "$pid"
        kill -s "$signal" "$pid"
        wait_exit "$pid" 30
        check "SIG$signal: the trainer ends with exit code 0" exited_cleanly "$dir"
        check "SIG$signal: History.db keeps the training, ended by leaving" kept_on_leaving "$dir"
    done
    x_stop

    x_start 1024x768 || return 1
    dir=$(workdir lost-display "${SHIPPED[@]}")
    start_app "$dir"
    pid=$APP_PID
    check "lost display: the training begins" type_some "$pid"
    # The X server alone goes; Qt then ends the program with status 1.
    kill "${X_PIDS[${#X_PIDS[@]} - 2]}"
    wait_exit "$pid" 30
    check "lost display: the trainer ends with exit code 1" equals "$EXIT_CODE" 1
    check "lost display: History.db keeps the training, ended by leaving" kept_on_leaving "$dir"
    x_stop
}
