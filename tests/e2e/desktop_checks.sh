# desktop_checks <window manager>: what the program itself does about its
# windows, whatever the window manager makes of the hints. Sourced by run.sh after lib.sh,
# whose helpers and X session it uses.
has_state() { xprop -id "$1" _NET_WM_STATE | grep -q "$2"; }
# The icon's pictures run long: grep reads them all, since a grep -q that
# stopped early would end xprop by SIGPIPE and fail the pipeline.
has_icon() { xprop -id "$1" _NET_WM_ICON | grep -F "Icon (48 x 48)" >/dev/null; }
# control_windows <window>: the X windows inside it, but for the one Qt keeps
# there for the time of the user's last input.
# Without an id xwininfo would wait for a click.
control_windows() { [ -n "$1" ] && xwininfo -children -id "$1" | awk '/^ +0x/ && !/User Time Window/'; }
fixed_size() {
    local hints smallest largest
    hints=$(xprop -id "$1" WM_NORMAL_HINTS)
    smallest=$(sed -n 's/.*minimum size: //p' <<<"$hints")
    largest=$(sed -n 's/.*maximum size: //p' <<<"$hints")
    [ -n "$smallest" ] && equals "$smallest" "$largest"
}
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/ { print $NF }'; }
shown() { windows_of "$1" | grep -qx "$2"; }
# centred_frame <window>: the frame the window manager drew, centred on the screen.
centred_frame() {
    local x y w h l r t b sw sh
    read -r x y w h < <(window_geometry "$1")
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | awk -F'= ' '{ gsub(",", ""); print $2 }')
    read -r sw sh < <(xwininfo -root | awk '/^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w, h }')
    equals "$((x - l)) $((y - t))" "$(((sw - w - l - r) / 2)) $(((sh - h - t - b) / 2))"
}
# frame_on_screen <window>: the frame the window manager drew lies whole on the screen.
frame_on_screen() {
    local x y w h l r t b sw sh
    read -r x y w h < <(window_geometry "$1")
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | awk -F'= ' '{ gsub(",", ""); print $2 }')
    read -r sw sh < <(xwininfo -root | awk '/^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w, h }')
    ((x - l >= 0 && y - t >= 0 && x + w + r <= sw && y + h + b <= sh)) ||
        { echo "       frame $((x - l)),$((y - t)) to $((x + w + r)),$((y + h + b)) on ${sw}x$sh"; return 1; }
}
# title_frame <window>: the frame's left, right and top (the title bar), which
# the window manager draws by the window's type; the bottom differs by the resize handles.
title_frame() { xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f1-3; }
# above_strip <window> <strip>: the window's frame ends above the strip.
above_strip() {
    local x y w h b sx sy sw sh
    read -r x y w h < <(window_geometry "$1")
    b=$(xprop -id "$1" _NET_FRAME_EXTENTS | awk -F'= ' '{ gsub(",", ""); split($2, e, " "); print e[4] }')
    read -r sx sy sw sh < <(window_geometry "$2")
    ((y + h + ${b:-0} <= sy))
}
# frame_of <window>: the root's child that holds the window (the window
# manager's frame), as xwininfo writes window ids.
frame_of() {
    local window root parent
    # xwininfo asks for a click on a window when it is given none.
    [ -n "$1" ] && [ "$1" != 0 ] || return 1
    window=$(printf '0x%x' "$1")
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    while parent=$(xwininfo -children -id "$window" | awk '/Parent window id:/ { print $4 }') &&
        [ -n "$parent" ] && [ "$parent" != "$root" ]; do
        window=$parent
    done
    echo "$window"
}
# stacked_above <upper> <lower>: the X server stacks the first window over the
# second, as the screen shows them, whatever the window manager tells.
# xwininfo lists the root's children from the top of the stack down.
stacked_above() {
    local upper lower order
    upper=$(frame_of "$1") && lower=$(frame_of "$2") || return 1
    order=$(xwininfo -root -children |
        awk -v u="$upper" -v l="$lower" '$1 == u { print "above"; exit } $1 == l { print "below"; exit }')
    [ "$order" = above ]
}
# click_strip <strip>: a click on the strip, beside the keys, where the main
# window does not reach.
click_strip() {
    local x y w h
    read -r x y w h < <(window_geometry "$1")
    xdotool mousemove $((x + 5)) $((y + h - 5)) click 1
    # The window manager raises what is clicked; the program answers that
    # through the event loop.
    desktop_settled
}
desktop_checks() {
    local wm=$1 dir pid keyboard dialog main records records_frame statistics
    # mutter minimises no window that offers no minimise button, as the
    # records window does not.
    local minimises_dialogs=yes
    [ "$wm" = mutter ] && minimises_dialogs=no
    echo "# The windows on the desktop, under $wm"
    x_start 1024x768 "$wm" || { ((failed++)); return; }
    dir=$(workdir "desktop-$wm" "${SHIPPED[@]}")
    # The first training's history, for a statistics window with a chart.
    if [ -e "$X_TMP/train/History.db" ]; then cp "$X_TMP/train/History.db" "$dir/"; fi
    start_app "$dir"
    pid=$APP_PID
    keyboard=$(wait_window "$pid" "$KEYBOARD_TITLE")
    # Every check below looks at the strip: without it they could only fail.
    check "$wm: the keyboard strip is shown" test -n "$keyboard" || { x_stop; return; }
    check "$wm: the keyboard strip is left out of task bars and pagers" \
        wait_for 20 eval 'has_state "$keyboard" _NET_WM_STATE_SKIP_TASKBAR && has_state "$keyboard" _NET_WM_STATE_SKIP_PAGER'
    check "$wm: the keyboard strip is left neither maximised nor demanding attention" \
        wait_for 20 eval '! has_state "$keyboard" "MAXIMIZED\|DEMANDS_ATTENTION"'
    # Once the window manager has settled its states: one that takes a strip
    # of the screen's width for a maximised window restores a narrower one.
    desktop_settled
    check "$wm: the keyboard strip is docked along the bottom, the full width of the screen" \
        equals "$(window_geometry "$keyboard")" "0 477 1024 291"
    check "$wm: the windows' class is the desktop entry's StartupWMClass" equals \
        "$(xprop -id "$keyboard" WM_CLASS | sed 's/.*= "\([^"]*\)", "\([^"]*\)"/\2/')" \
        "$(sed -n 's/^StartupWMClass=//p' "$HERE/../../packaging/io.github.stukotei.desktop")"
    dialog=$(wait_window "$pid" "$NAME_TITLE")
    check "$wm: the name dialog comes up" test -n "$dialog" || { x_stop; return; }
    check "$wm: the keyboard strip and the name dialog carry the trainer's icon" \
        wait_for 20 eval 'has_icon "$keyboard" && has_icon "$dialog"'
    check "$wm: the name dialog cannot be resized" fixed_size "$dialog"
    # The writer keeps the file open once it has checked it, which it begins
    # once the dialog is on the screen, rather than at the first training's end.
    if [ -e "$dir/History.db" ]; then
        check "$wm: while the name is typed, History.db is opened and checked in the background" \
            wait_for 20 eval 'ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "/History.db$"'
    fi
    wait_focus "$dialog"
    type_text 50 "Проверка"
    xdotool key Return
    main=$(wait_window "$pid" "$MAIN_TITLE")
    check "$wm: the main window takes the keys" wait_focus "$main" || { x_stop; return; }
    check "$wm: it stands above the keyboard strip" wait_for 20 stacked_above "$main" "$keyboard"
    click_strip "$keyboard"
    check "$wm: a click on the keyboard strip leaves the main window above it" stacked_above "$main" "$keyboard"
    check "$wm: and the keys with the main window" wait_focus "$main" 20
    # Another program's window over both, reaching over the strip; the click
    # goes to the strip where the other window does not reach.
    local other other_pid
    convert -size 600x400 xc:gray "$X_TMP/other.png"
    display -title other -geometry 600x400+0+300 "$X_TMP/other.png" &
    other_pid=$!
    # ImageMagick's window names no process: it is found by its title.
    other=$(timeout 20 xdotool search --sync --onlyvisible --name '^other$' | head -n1)
    xdotool windowactivate "$other" 2>/dev/null
    wait_focus "$other" 20
    xdotool windowactivate "$main" 2>/dev/null
    check "$wm: the main window brought over another program's window brings the strip with it" \
        wait_for 20 eval 'stacked_above "$keyboard" "$other" && stacked_above "$main" "$keyboard"'
    xdotool windowactivate "$other" 2>/dev/null
    wait_focus "$other" 20
    xdotool mousemove 1019 763 click 1
    check "$wm: a click on the strip brings the program over the other window, with the keys" \
        wait_for 20 eval 'stacked_above "$keyboard" "$other" && stacked_above "$main" "$keyboard" && has_focus "$main"'
    kill "$other_pid"
    wait "$other_pid" 2>/dev/null
    xdotool windowminimize "$main"
    check "$wm: the main window minimised takes the keyboard strip with it" \
        wait_for 20 eval '[ "$(wm_state "$main")" = Iconic ] && ! shown "$pid" "$keyboard"'
    xdotool windowactivate "$main" 2>/dev/null
    check "$wm: brought back, it brings the strip back below it" \
        wait_for 20 eval 'shown "$pid" "$keyboard" && stacked_above "$main" "$keyboard" >/dev/null'
    check "$wm: and has the keys" wait_focus "$main" 20
    # F10, three to the right: "Рекорды".
    xdotool key F10 Right Right Right Return
    records=$(wait_window "$pid" "$RECORDS_TITLE")
    check "$wm: F10 and the arrows open the records window" test -n "$records"
    check "$wm: it is transient for the main window" eval 'xprop -id "$records" WM_TRANSIENT_FOR | grep -qi "$(printf "0x%x" "$main")"'
    wait_focus "$records"
    check "$wm: it is centred by its outer size" wait_for 20 centred_frame "$records"
    records_frame=$(title_frame "$records")
    click_strip "$keyboard"
    check "$wm: a click on the keyboard strip leaves the records window above it" stacked_above "$records" "$keyboard"
    check "$wm: and the keys with the records window" wait_focus "$records" 20
    xdotool key alt+F4
    check "$wm: Alt+F4 does not close it" eval '! wait_for 1 eval "! find_window $pid \"$RECORDS_TITLE\" >/dev/null"'
    xdotool windowminimize "$records"
    if [ "$minimises_dialogs" = yes ]; then
        check "$wm: minimised, it takes the main window down with it" wait_for 20 eval '[ "$(wm_state "$main")" = Iconic ]'
        check "$wm: and the keyboard strip" wait_for 20 eval '! shown "$pid" "$keyboard"'
        xdotool windowactivate "$main" 2>/dev/null
        check "$wm: the main window brings them back, the records window with the keys" wait_focus "$records" 20
        check "$wm: the keyboard strip is back" wait_for 20 shown "$pid" "$keyboard"
    else
        echo "       $wm does not minimise a window without a minimise button"
        check "$wm: asked to minimise it, the records window stays up with the keys" \
            eval 'desktop_settled; [ "$(wm_state "$records")" = Normal ] && wait_focus "$records" 20'
    fi
    xdotool key Return
    check "$wm: OK closes it and the main window has the keys again" wait_focus "$main" 20
    # Without the first training's history (wm-check runs these checks
    # alone), a few keys and a new training leave one, for a chart.
    if [ ! -e "$dir/History.db" ]; then
        type_text 50 "${LINE[0]:0:5}"
        xdotool key F10 Return
        wait_for 20 test -e "$dir/History.db"
    fi
    # F10, four to the right: "Статистика".
    xdotool key F10 Right Right Right Right Return
    statistics=$(wait_window "$pid" "$STATISTICS_TITLE")
    check "$wm: F10 and the arrows open the statistics window" test -n "$statistics"
    [ -n "$statistics" ] || { x_stop; return; }
    check "$wm: it is transient for the main window" eval 'xprop -id "$statistics" WM_TRANSIENT_FOR | grep -qi "$(printf "0x%x" "$main")"'
    wait_focus "$statistics"
    check "$wm: its frame lies whole on the 1024x768 screen" frame_on_screen "$statistics"
    check "$wm: and above the keyboard strip, as the main window is" above_strip "$statistics" "$keyboard"
    check "$wm: it offers no minimising" eval '! xprop -id "$statistics" _NET_WM_ALLOWED_ACTIONS | grep -q MINIMIZE'
    check "$wm: and a dialog's title bar, as the records window, with a close box" \
        eval 'equals "$(title_frame "$statistics")" "$records_frame" && xprop -id "$statistics" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_CLOSE'
    if [ "$wm" = kwin_x11 ]; then
        # kwin hides a tool window while another program is in use: the
        # program leaves that to it, and asks for no attention.
        display -title other -geometry 300x200+600+50 "$X_TMP/other.png" &
        other_pid=$!
        other=$(timeout 20 xdotool search --sync --onlyvisible --name '^other$' | head -n1)
        xdotool windowactivate "$other" 2>/dev/null
        check "$wm: another program in use, kwin hides it, and the program leaves it hidden" \
            eval 'wait_focus "$other" 20 && wait_for 20 eval "[ \"\$(wm_state $statistics)\" = Iconic ]" && desktop_settled &&
                [ "$(wm_state "$statistics")" = Iconic ] && has_focus "$other" && ! has_state "$statistics" DEMANDS_ATTENTION'
        xdotool windowactivate "$main" 2>/dev/null
        check "$wm: the main window brought back brings it back with the keys" \
            eval 'wait_focus "$statistics" 20 && [ "$(wm_state "$statistics")" = Normal ]'
        kill "$other_pid"
        wait "$other_pid" 2>/dev/null
    fi
    # Never minimised, whatever the window manager offers: asked to all the
    # same, it stays up with the rest.
    xdotool windowminimize "$statistics"
    check "$wm: asked to minimise it, the statistics window stays up with the keys" \
        eval 'desktop_settled; [ "$(wm_state "$statistics")" = Normal ] && wait_focus "$statistics" 20'
    check "$wm: and so do the main window and the keyboard strip" \
        eval '[ "$(wm_state "$main")" = Normal ] && shown "$pid" "$keyboard"'
    # Its calendar, a modal window over it: Tab to "Календарь…", Space.
    local calendar
    xdotool key Tab space
    calendar=$(wait_window "$pid" "$CALENDAR_TITLE" 10)
    check "$wm: Tab and Space open the calendar from the statistics window" test -n "$calendar"
    if [ -n "$calendar" ]; then
        check "$wm: the calendar takes the keys" wait_focus "$calendar" 10
        check "$wm: it offers no minimising either" eval '! xprop -id "$calendar" _NET_WM_ALLOWED_ACTIONS | grep -q MINIMIZE'
        xdotool windowminimize "$calendar"
        check "$wm: asked to minimise it, the calendar stays up with the keys" \
            eval 'desktop_settled; [ "$(wm_state "$calendar")" = Normal ] && wait_focus "$calendar" 5'
        check "$wm: and so do the statistics window, the main window and the keyboard strip" \
            eval '[ "$(wm_state "$statistics")" = Normal ] && [ "$(wm_state "$main")" = Normal ] && shown "$pid" "$keyboard"'
        xdotool key Escape
        check "$wm: Escape closes the calendar and the statistics window has the keys again" wait_focus "$statistics" 10
    fi
    xdotool key Escape
    check "$wm: Escape closes it and the main window has the keys again" wait_focus "$main" 20
    # A control with an X window of its own is painted and flushed apart,
    # at every key; the dialogs owned by the main window must not cause that.
    check "$wm: after its dialogs the main window has no X windows for its controls" \
        equals "$(control_windows "$main")" ""
    xdotool windowmove "$main" 100 500
    check "$wm: dragged down over the keyboard strip, the main window goes back above it" \
        wait_for 20 above_strip "$main" "$keyboard"
    check "$wm: and stays stacked over the strip" stacked_above "$main" "$keyboard"
    xdotool key F10 Escape
    type_text 50 "${LINE[0]:0:1}"
    check "$wm: Escape in the menu leaves the program running" alive "$pid"
    xdotool key Escape
    wait_exit "$pid" 30
    check "$wm: Escape ends it with exit code 0" exited_cleanly "$dir"
    x_stop
}
