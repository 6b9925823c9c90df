// Which byte a key press gives the training rules. A key is judged when, and
// as what, a desktop delivers it as a typed character; with the Russian layout
// emulated, a character key gives what the Russian ЙЦУКЕН layout has on that
// physical key, whatever layout the system has switched on.
#pragma once

#include "core/text/text.h"

#include <QtCore/qnamespace.h>
#include <cstdint>
#include <optional>

// A key press as the window receives it.
struct KeyPress {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    // The character the system's layout made of it; nothing when it made none
    // (Shift alone, arrows, a dead key) or more than one.
    std::optional<char32_t> character;
    // The X keycode of the physical key (evdev code + 8), the same under every
    // layout; 0 where the platform does not tell it.
    std::uint32_t keycode = 0;
    bool capsLock = false;
};

// The byte the rules judge, or nothing for a key that types no character:
// Delete, Alt or Meta with a character key, keys without text. Ctrl with a letter key
// gives its control code by the key's Latin letter (Ctrl+H is Backspace,
// Ctrl+[ Escape), Shift+Tab gives Tab.
std::optional<unsigned char> JudgedKey(const KeyPress& press, bool russianLayoutEmulated);

// The Russian layout on one of the 48 character keys of a PC keyboard: the
// number row, the three letter rows, the key above Enter and the space bar.
struct RussianKey {
    unsigned char plain = 0;    // Windows-1251
    unsigned char shifted = 0;
    char latin = 0;             // what the US layout has there, unshifted
    bool letter = false;        // Caps Lock acts on it
    std::uint32_t keycode = 0;  // X's
};

// The key at an X keycode, if it is one of the 48.
const RussianKey* RussianKeyAt(std::uint32_t keycode);
// The key whose Russian character, plain or shifted, is `byte`.
const RussianKey* RussianKeyTyping(unsigned char byte);
