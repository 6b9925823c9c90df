/*
 * Turns the stream of judged keys into hints by counting suspicious keys in a row, and finds the
 * character a training asks for. The counts last between calls, so keys have to come in the order
 * they were pressed.
 */
#include "core/hints/key_hints.h"

#include "core/text/text.h"

#include <utility>

namespace {

bool IsLatinLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsUpperCase(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) || c == 0xA8; }

}  // namespace

bool KeyHints::KeyJudged(unsigned char key, bool shiftHeld, unsigned char asked, bool shiftSideWrong)
{
    const bool before[] = {latinLayout, capsLock, otherHandShift};
    if (shiftSideWrong)
        otherHandShift = true;
    else if (key == asked)
        otherHandShift = false;

    if (cp1251::IsRussianLetter(key)) {
        // A Russian letter: the layout is Russian now.
        latinInARow = 0;
        latinLayout = false;
    } else if (IsLatinLetter(key) && cp1251::IsRussianLetter(asked)) {
        // With KeysForAHint at 3, two Latin keys only raise the count and the third sets the hint.
        // A neutral key restarts the count but leaves a hint that is already up.
        if (++latinInARow >= KeysForAHint)
            latinLayout = true;
    } else if (key != KeyBackspace) {
        // Erasing the marker a wrong letter left keeps the row going.
        latinInARow = 0;
    }

    if (cp1251::IsRussianLetter(key) || IsLatinLetter(key)) {
        // Upper case without Shift, or lower case with it, suggests Caps Lock; one letter whose
        // case agrees clears the hint.
        if (IsUpperCase(key) != shiftHeld) {
            if (++wrongCaseInARow >= KeysForAHint)
                capsLock = true;
        } else {
            wrongCaseInARow = 0;
            capsLock = false;
        }
    }
    return before[0] != latinLayout || before[1] != capsLock || before[2] != otherHandShift;
}

bool KeyHints::RussianLayoutEmulated()
{
    latinInARow = 0;
    return std::exchange(latinLayout, false);
}

unsigned char AskedCharacter(const TrainingState& state)
{
    if (state.TrainingOver)
        return 0;
    std::int32_t at = state.CursorPos;
    if (CharAt(state.PracticeLine, at) == Text(1, ErrorMarker))
        ++at;
    const Text asked = CharAt(state.PracticeLine, at);
    return asked.empty() ? 0 : static_cast<unsigned char>(asked[0]);
}
