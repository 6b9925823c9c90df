// The Russian ЙЦУКЕН layout on the 48 character keys of a PC keyboard: what
// each key types, plain and with Shift, and where it stands. The keyboard
// window draws these keys and the key translation types with them.
#pragma once

#include <cstdint>
#include <span>

struct RussianKey {
    unsigned char plain = 0;    // Windows-1251
    unsigned char shifted = 0;
    char latin = 0;             // what the US layout has there, unshifted
    bool letter = false;        // Caps Lock acts on it
    std::uint32_t keycode = 0;  // X's (evdev code + 8), the same under every layout
};

// The rows as a keyboard is drawn, left to right. The number row holds Ё, the
// digits, - and =, and the key that types \ (above Enter on most keyboards,
// at the number row's end in the drawing).
enum class KeyRow { Number, Upper, Home, Lower };

std::span<const RussianKey> RowKeys(KeyRow row);
// The space bar, the 48th key.
const RussianKey& SpaceKey();

// The key at an X keycode, if it is one of the 48.
const RussianKey* RussianKeyAt(std::uint32_t keycode);
// The key whose Russian character, plain or shifted, is `byte`.
const RussianKey* RussianKeyTyping(unsigned char byte);
