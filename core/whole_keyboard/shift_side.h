// Capitals and shifted marks with the Shift of the other hand: which Shift
// is down, told apart by the Shift keys' own presses and releases (X gives
// the two their own keycodes), and the rule that judges a right character
// typed with the same hand's Shift a wrong key.
#pragma once

#include <cstdint>

// Which Shift keys were down with a key.
struct ShiftsDown {
    bool left = false;
    bool right = false;
};

// Whether a character typed as asked is a wrong key all the same: with
// "Shift другой рукой" ticked (`otherHandShift`), a character that takes
// Shift (a capital, a shifted mark) typed while only the Shift of its own
// key's hand was down. With neither Shift known down (Caps Lock, a platform
// that does not tell) nothing is held against it.
bool ShiftSideWrong(bool otherHandShift, unsigned char asked, unsigned char typed, ShiftsDown shifts);

// The two Shift keys by the events of their own keys.
class ShiftKeys {
public:
    static constexpr std::uint32_t LeftKeycode = 50;   // X's Shift_L (evdev 42 + 8)
    static constexpr std::uint32_t RightKeycode = 62;  // Shift_R (evdev 54 + 8)

    // A key went down or up, by X keycode; keys other than the Shifts change nothing.
    void Pressed(std::uint32_t keycode);
    void Released(std::uint32_t keycode);
    // A character key came, and with it whether the desktop saw Shift held.
    // Releases missed while the window had no keyboard (a menu open, another
    // window) are made good here: without Shift held, neither is down.
    void CharacterKey(bool shiftHeld);
    // The window lost the keyboard: what happens to the keys meanwhile is not told.
    void Forget() { left = right = false; }

    bool LeftDown() const { return left; }
    bool RightDown() const { return right; }
    ShiftsDown Down() const { return {left, right}; }

private:
    bool left = false;
    bool right = false;
};
