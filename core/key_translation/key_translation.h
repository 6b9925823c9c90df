// Which byte a key press gives the training rules. A key is judged when, and
// as what, a desktop delivers it as a typed character; with the Russian layout
// emulated, a character key gives what the Russian ЙЦУКЕН layout has on that
// physical key, whatever layout the system has switched on.
#pragma once

#include "core/layout/russian_layout.h"

#include <cstdint>
#include <optional>

// The keys the judgement knows by name rather than by what they type.
enum class NamedKey { Other, Delete, Backtab };

// A key press as the window receives it, read from the toolkit's event at
// the window.
struct KeyPress {
    NamedKey named = NamedKey::Other;
    // The key's name in the system's layout where that is printable ASCII,
    // as desktops name the keys: 'A' for the A key, ';' for the semicolon
    // key; 0 for any other key (a Cyrillic letter, ö, F10, an arrow).
    char asciiKey = 0;
    bool shift = false, control = false, alt = false, meta = false;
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
