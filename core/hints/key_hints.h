// Hints for keys that go wrong for a reason the learner cannot see: a Latin
// layout switched on, or Caps Lock. They only explain; the keys are judged
// as they come.
#pragma once

#include "core/training/trainer.h"

#include <cstdint>

// How many keys in a row make a hint appear.
inline constexpr int KeysForAHint = 3;

// The hints that apply.
struct HintsShown {
    bool latinLayout = false;
    bool capsLock = false;
    bool otherHandShift = false;  // a Shift of the same hand as the key was judged wrong
    bool operator==(const HintsShown&) const = default;
};

class KeyHints {
public:
    // One key given to the rules, with the character the learner was asked
    // for at that moment (0 when none: no line, the training over).
    // `shiftSideWrong`: the key was judged wrong for the Shift of its own
    // hand, whose note stays until the next right key. Answers whether a
    // hint came or went.
    bool KeyJudged(unsigned char key, bool shiftHeld, unsigned char asked, bool shiftSideWrong = false);
    // The Russian layout is emulated from now on: Latin letters no longer come.
    bool RussianLayoutEmulated();

    bool LatinLayout() const { return latinLayout; }
    bool CapsLock() const { return capsLock; }
    HintsShown Shown() const { return {latinLayout, capsLock, otherHandShift}; }

private:
    int latinInARow = 0;
    int wrongCaseInARow = 0;
    bool latinLayout = false;
    bool capsLock = false;
    bool otherHandShift = false;
};

// The character the learner has to type next: with an error marker standing
// at the cursor, the one behind it. 0 when there is none.
unsigned char AskedCharacter(const TrainingState& state);
