# Section of the end-to-end run, sourced by run.sh after lib.sh, whose
# helpers it uses: a screen narrower than the keyboard.

echo "# A screen 640 pixels wide"
x_start 640x480 || { ((failed++)); return; }
dir=$(workdir narrow "${SHIPPED[@]}")
start_app "$dir"
pid=$APP_PID
keyboard=$(wait_window "$pid" "$KEYBOARD_TITLE")
check "640: the keyboard window fills the bottom of the screen" equals "$(window_geometry "$keyboard")" "0 189 640 291"
dialog=$(wait_window "$pid" "$NAME_TITLE") && wait_focus "$dialog" && xdotool key Return
main=$(wait_window "$pid" "$MAIN_TITLE")
check "640: the main window takes the keys" wait_focus "$main"
echo "       main window client area at $(window_geometry "$main") (x y width height)"
type_text 50 "${LINE[0]}"
xdotool key Escape
wait_exit "$pid" 30
check "640: Escape ends it with exit code 0" exited_cleanly "$dir"
check "640: Records.dat untouched" cmp -s "$dir/Records.dat" "$DATA/Records.dat"
x_stop
