/*
 * Turns a Qt key press into the byte and Shift side to judge, keeping the Shift keys' state
 * between events.
 */
#include "ui/main/key_reader.h"

#include "ui/shell/key_event.h"

#include <QKeyEvent>

std::optional<KeyEvent> KeyReader::Pressed(const QKeyEvent& event, bool russianLayout)
{
    if (event.key() == Qt::Key_Shift)
        shiftKeys.Pressed(event.nativeScanCode());
    const KeyPress press = KeyPressOf(event);
    const std::optional<unsigned char> key = JudgedKey(press, russianLayout);
    if (!key)
        return std::nullopt;
    // Only a key that is judged gets here, and it is reported before Down() is read.
    shiftKeys.CharacterKey(press.shift);
    return KeyEvent{*key, ShiftOfKey(press.shift, shiftKeys.Down())};
}

void KeyReader::Released(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Shift)
        shiftKeys.Released(event.nativeScanCode());
}
