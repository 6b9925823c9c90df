// Qt's key events read into the keys the session judges: the byte by
// JudgedKey, by the physical key when "ЙЦУКЕН на любой раскладке" is
// ticked, and the side of the Shift held, from the Shift keys' own events.
#pragma once

#include "core/session/training_session.h"
#include "core/whole_keyboard/shift_side.h"

#include <optional>

class QKeyEvent;

class KeyReader {
public:
    // The key to judge; nothing for a key that types nothing (Shift alone,
    // arrows, Alt with a letter, F10) or a character the code page cannot
    // hold, which go on to Qt.
    std::optional<KeyEvent> Pressed(const QKeyEvent& event, bool russianLayout);
    void Released(const QKeyEvent& event);
    // The window lost the keyboard: what the Shift keys do meanwhile is not told.
    void Forget() { shiftKeys.Forget(); }

private:
    ShiftKeys shiftKeys;
};
