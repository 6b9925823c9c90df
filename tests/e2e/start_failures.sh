# Section of the end-to-end run, sourced by run.sh after lib.sh, whose
# helpers it uses: the files the start cannot do without, missing or unreadable:
# an error box, a line on standard error, exit code 0.

echo "# Start-up failures: an error box, a line on standard error, exit code 0"
x_start 1024x768 || { ((failed++)); return; }
# start_failure <case> <message> <runner...>: the box titled "Стукотей" is the
# only window shown, Enter closes it and the program ends with 0.
start_failure() {
    local dir=$1 message=$2
    shift 2
    start_app "$dir" "$@"
    local pid=$APP_PID box
    box=$(wait_window "$pid" "$ERROR_TITLE")
    check "$(basename "$dir"): an error box titled $ERROR_TITLE" test -n "$box"
    check "$(basename "$dir"): it is the only window shown (no keyboard window)" \
        equals "$(windows_of "$pid" | wc -l)" 1
    wait_focus "$box"
    xdotool key Return
    wait_exit "$pid" 30
    check "$(basename "$dir"): Enter closes it and the exit code is 0" exited_cleanly "$dir"
    check "$(basename "$dir"): standard error says \"$message\"" grep -qxF "stukotei: $message" "$dir.err"
}

dir=$(workdir no-default Records.dat "${SOUNDS[@]}")
start_failure "$dir" "Cannot open file Default.txt."
dir=$(workdir no-records Default.txt "${SOUNDS[@]}")
start_failure "$dir" "Cannot open file Records.dat."
dir=$(workdir records-is-a-directory Default.txt)
mkdir "$dir/Records.dat"
start_failure "$dir" "Cannot open file Records.dat."
check "records-is-a-directory: the directory is left as it was" test -d "$dir/Records.dat"
# Nothing but a regular file is read: a FIFO would block the start, a link
# to /dev/zero would be read without end.
dir=$(workdir default-is-a-fifo Records.dat)
mkfifo "$dir/Default.txt"
start_failure "$dir" "Cannot open file Default.txt."
dir=$(workdir records-is-dev-zero Default.txt)
ln -s /dev/zero "$dir/Records.dat"
start_failure "$dir" "Cannot open file Records.dat."
dir=$(workdir records-unreadable Default.txt Records.dat)
chmod 000 "$dir/Records.dat"
if [ "$(id -u)" -eq 0 ]; then
    # root reads any file: run this one as nobody.
    chmod 777 "$dir"
    start_failure "$dir" "Cannot open file Records.dat." setpriv --reuid=65534 --regid=65534 --clear-groups
else
    start_failure "$dir" "Cannot open file Records.dat."
fi
chmod 644 "$dir/Records.dat"
check "records-unreadable: the file keeps its content" cmp -s "$dir/Records.dat" "$DATA/Records.dat"
dir=$(workdir records-bad-number Default.txt)
printf 'Имя\r\n12 \r\n0\r\n0\r\n' | iconv -f UTF-8 -t CP1251 >"$dir/Records.dat"
start_failure "$dir" "'12 ' is not a valid integer value."
x_stop
