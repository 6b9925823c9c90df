#include "core/whole_keyboard/shift_side.h"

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
    if (!shiftHeld)
        Forget();
}
