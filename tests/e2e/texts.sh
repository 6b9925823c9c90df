# Section of the end-to-end run, sourced by run.sh after lib.sh, whose
# helpers it uses: a book-length text made from the word list (chapters,
# wrapped paragraphs, «quotes», dashes and ellipses) opened from "Тексты" in
# UTF-8 and in Windows-1251, trained, left, and resumed from the menu's list
# at the first line not typed through.

echo "# Texts: a book opened, trained, left and resumed"
BOOK_TOOL=$(dirname "$LINES")/stukotei_book
WORD_LIST=$(realpath "$(dirname "$LINES")/../../data/Words.txt")
x_start 1024x768 || { ((failed++)); return; }
"$BOOK_TOOL" write "$WORD_LIST" 2 "$X_TMP/book.txt" "$X_TMP/book-cp1251.txt" ||
    { echo "       the book could not be made"; ((failed++)); return; }

# book_lines <file> <first> <count>: the lines as the trainer shows them, ё as е
# ("Ё можно печатать как Е" is ticked at start).
book_lines() { "$BOOK_TOOL" lines "$1" "$2" "$3" | sed 'y/ёЁ/еЕ/'; }
text_place() { sqlite3 "$1/History.db" "SELECT position FROM texts"; }

# texts_start <dir>: the trainer with the name dialog answered; sets PID and MAIN.
texts_start() {
    start_app "$1"
    PID=$APP_PID
    local dialog
    dialog=$(wait_window "$PID" "$NAME_TITLE") && wait_focus "$dialog" && xdotool key Return
    MAIN=$(wait_window "$PID" "$MAIN_TITLE")
    wait_focus "$MAIN"
}
# type_lines <file> <first> <count>: those lines of the book typed through.
type_lines() {
    local line
    while IFS= read -r line; do
        type_text 20 "$line"
        sleep 0.3  # the bell's pause after a line
    done < <(book_lines "$1" "$2" "$3")
}
# main_picture: a digest of the main window $MAIN as the screen shows it.
main_picture() { import -window "$MAIN" rgb:- 2>/dev/null | md5sum; }
# settled_picture: the digest, printed once three looks 0.2 s apart agree
# (no paint under way, no menu's pixels left to be repainted); else nothing.
settled_picture() {
    local now look
    now=$(main_picture)
    for look in 1 2; do
        sleep 0.2
        [ "$(main_picture)" = "$now" ] || return 1
    done
    echo "$now"
}
picture_other_than() {
    local now
    now=$(settled_picture) && [ "$now" != "$1" ]
}
# choose_listed <downs> <height>: "Тексты", that many rows down to a text of
# its list, Enter. The list is read from History.db after the start, and the
# menu, <height> high without it, grows when it has come. The training on
# the text chosen starts once History.db has said where the text was left,
# after the menu has closed: keys typed before would go to the line shown
# before. Waits for the main window to show another line.
choose_listed() {
    local downs=$1 empty=$2 before shown menu i
    before=$(windows_of "$PID")
    shown=$(wait_for 20 settled_picture) || return 1
    menu_open 6
    menu=$(wait_for 20 new_window "$before") || return 1
    wait_for 20 eval '[ "$(window_geometry "$menu" | cut -d" " -f4)" -gt "$empty" ]' ||
        { echo "       the menu stays $(window_geometry "$menu" | cut -d" " -f4) pixels high, without the list"; return 1; }
    for ((i = 0; i < downs; i++)); do xdotool key Down; done
    xdotool key Return
    wait_for 20 eval '! windows_of "$PID" | grep -qx "$menu"' &&
        wait_for 20 picture_other_than "$shown"
}
leave() {
    xdotool key Escape
    wait_exit "$PID" 30
}

texts_utf8() {
    local dir
    dir=$(workdir texts-utf8 "${SHIPPED[@]}")
    cp "$WORD_LIST" "$dir/"
    texts_start "$dir"
    check "utf-8: the file opens from \"Тексты\"" open_text "$X_TMP/book.txt" || return
    # Opened with no text of the learner's in it.
    local unlisted=$TEXTS_MENU_HEIGHT
    check "utf-8: the message on opening comes and goes with Enter" accept_message || return
    type_lines "$X_TMP/book.txt" 0 3
    leave
    check "utf-8: left with exit code 0" exited_cleanly "$dir"
    check "utf-8: History.db keeps the place after three lines" \
        equals "$(text_place "$dir")" "$("$BOOK_TOOL" offset "$X_TMP/book.txt" 3)"
    check "utf-8: the training is kept as one on a text" \
        equals "$(sqlite3 "$dir/History.db" "SELECT mode, text_id IS NOT NULL FROM trainings")" "text|1"
    check "utf-8: a copy of the text is kept beside the records" eval '[ "$(ls "$dir/Texts" | wc -l)" = 1 ]'

    # The next start: the text from the menu's list goes on at the fourth line.
    texts_start "$dir"
    check "utf-8: the text chosen from the menu's list shows its line" choose_listed 2 "$unlisted" || return
    type_lines "$X_TMP/book.txt" 3 2
    leave
    check "utf-8: resumed from the list at the right line, two more lines typed" \
        equals "$(text_place "$dir")" "$("$BOOK_TOOL" offset "$X_TMP/book.txt" 5)"
}

texts_cp1251() {
    local dir
    dir=$(workdir texts-cp1251 "${SHIPPED[@]}")
    cp "$WORD_LIST" "$dir/"
    texts_start "$dir"
    check "windows-1251: the file opens from \"Тексты\"" open_text "$X_TMP/book-cp1251.txt" || return
    check "windows-1251: the message on opening comes and goes with Enter" accept_message || return
    type_lines "$X_TMP/book-cp1251.txt" 0 2
    leave
    check "windows-1251: History.db keeps the place after two lines" \
        equals "$(text_place "$dir")" "$("$BOOK_TOOL" offset "$X_TMP/book-cp1251.txt" 2)"
    check "windows-1251: the same lines as the UTF-8 book" \
        equals "$(book_lines "$X_TMP/book-cp1251.txt" 0 40 | md5sum)" "$(book_lines "$X_TMP/book.txt" 0 40 | md5sum)"
}

texts_utf8
texts_cp1251
x_stop
