/*
 * Looks up which hand types the asked character and compares it with the Shift flags that the key
 * events keep.
 */
#include "core/whole_keyboard/shift_side.h"

#include "core/keyboard/keyboard.h"

bool ShiftSideWrong(bool otherHandShift, unsigned char asked, unsigned char typed, ShiftsDown shifts)
{
    if (!otherHandShift || typed != asked)
        return false;
    const std::optional<KeyTypingCharacter> key = KeyTyping(asked);
    if (!key || !key->shifted)
        return false;
    const bool sameHand = key->hand == Hand::Left ? shifts.left : shifts.right;
    const bool otherHand = key->hand == Hand::Left ? shifts.right : shifts.left;
    // Both Shifts down passes: for a left-hand capital, left and right true give true && !true, so
    // false.
    return sameHand && !otherHand;
}

void ShiftKeys::Pressed(std::uint32_t keycode)
{
    left = left || keycode == LeftKeycode;
    right = right || keycode == RightKeycode;
}

void ShiftKeys::Released(std::uint32_t keycode)
{
    left = left && keycode != LeftKeycode;
    right = right && keycode != RightKeycode;
}

void ShiftKeys::CharacterKey(bool shiftHeld)
{
    // A held Shift does not tell which one, so the flags then stay as they were.
    if (!shiftHeld)
        Forget();
}
