#include "core/whole_keyboard/shift_side.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One event the window hands the tracker.
struct KeyEvent {
    enum Kind { Press, Release, Character, FocusLost } kind;
    std::uint32_t keycode = 0;  // Press, Release
    bool shiftHeld = false;     // Character
};

constexpr std::uint32_t L = ShiftKeys::LeftKeycode;
constexpr std::uint32_t R = ShiftKeys::RightKeycode;

struct TrackerCase {
    const char* name;
    std::vector<KeyEvent> events;
    bool leftDown, rightDown;
};

void PrintTo(const TrackerCase& c, std::ostream* out) { *out << c.name; }

class ShiftTracker : public testing::TestWithParam<TrackerCase> {};

TEST_P(ShiftTracker, KnowsWhichShiftIsDown)
{
    ShiftKeys keys;
    for (const KeyEvent& e : GetParam().events) {
        switch (e.kind) {
        case KeyEvent::Press: keys.Pressed(e.keycode); break;
        case KeyEvent::Release: keys.Released(e.keycode); break;
        case KeyEvent::Character: keys.CharacterKey(e.shiftHeld); break;
        case KeyEvent::FocusLost: keys.Forget(); break;
        }
    }
    EXPECT_EQ(keys.LeftDown(), GetParam().leftDown);
    EXPECT_EQ(keys.RightDown(), GetParam().rightDown);
}

INSTANTIATE_TEST_SUITE_P(
    ShiftKeys, ShiftTracker,
    testing::Values(
        TrackerCase{"NoneAtFirst", {}, false, false},
        TrackerCase{"LeftPressed", {{KeyEvent::Press, L}}, true, false},
        TrackerCase{"RightPressed", {{KeyEvent::Press, R}}, false, true},
        TrackerCase{"LeftPressedAndReleased", {{KeyEvent::Press, L}, {KeyEvent::Release, L}}, false, false},
        TrackerCase{"BothThenLeftReleased", {{KeyEvent::Press, L}, {KeyEvent::Press, R}, {KeyEvent::Release, L}},
                    false, true},
        // Qt repeats a held key as release and press pairs.
        TrackerCase{"HeldWithRepeats",
                    {{KeyEvent::Press, R}, {KeyEvent::Release, R}, {KeyEvent::Press, R}, {KeyEvent::Character, 0, true}},
                    false, true},
        TrackerCase{"OtherKeysChangeNothing",
                    {{KeyEvent::Press, L}, {KeyEvent::Press, 38}, {KeyEvent::Release, 38}, {KeyEvent::Release, 37}}, true,
                    false},
        TrackerCase{"CharacterWithShiftKeepsIt", {{KeyEvent::Press, L}, {KeyEvent::Character, 0, true}}, true, false},
        // The release came while a menu had the keyboard.
        TrackerCase{"CharacterWithoutShiftMendsAMissedRelease", {{KeyEvent::Press, L}, {KeyEvent::Character, 0, false}},
                    false, false},
        TrackerCase{"FocusLostForgetsBoth", {{KeyEvent::Press, L}, {KeyEvent::Press, R}, {KeyEvent::FocusLost}}, false,
                    false}),
    [](const testing::TestParamInfo<TrackerCase>& info) { return std::string(info.param.name); });

struct RuleCase {
    const char* name;
    bool option;                 // "Shift другой рукой"
    std::vector<KeyEvent> shifts;  // before the character
    const char* asked;           // UTF-8, one character
    const char* typed;
    bool wrong;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class ShiftRule : public testing::TestWithParam<RuleCase> {};

// Left or right Shift, a key of the left or the right hand, the option on or
// off: the Shift keys' events go to the tracker, the character to the rule.
TEST_P(ShiftRule, JudgesTheSameHandsShiftWrongOnlyWithTheOption)
{
    const RuleCase& c = GetParam();
    ShiftKeys keys;
    for (const KeyEvent& e : c.shifts)
        e.kind == KeyEvent::Press ? keys.Pressed(e.keycode) : keys.Released(e.keycode);
    const bool shiftHeld = keys.LeftDown() || keys.RightDown();
    keys.CharacterKey(shiftHeld);
    const auto asked = static_cast<unsigned char>(W(c.asked).at(0));
    const auto typed = static_cast<unsigned char>(W(c.typed).at(0));
    EXPECT_EQ(ShiftSideWrong(c.option, asked, typed, keys.Down()), c.wrong);
}

const std::vector<KeyEvent> LeftShift{{KeyEvent::Press, L}};
const std::vector<KeyEvent> RightShift{{KeyEvent::Press, R}};
const std::vector<KeyEvent> BothShifts{{KeyEvent::Press, L}, {KeyEvent::Press, R}};
const std::vector<KeyEvent> LeftThenRightShift{{KeyEvent::Press, L}, {KeyEvent::Release, L}, {KeyEvent::Press, R}};

INSTANTIATE_TEST_SUITE_P(
    ShiftKeys, ShiftRule,
    testing::Values(
        // А is the left hand's, О the right's.
        RuleCase{"LeftHandCapitalWithLeftShift", true, LeftShift, "А", "А", true},
        RuleCase{"LeftHandCapitalWithRightShift", true, RightShift, "А", "А", false},
        RuleCase{"RightHandCapitalWithRightShift", true, RightShift, "О", "О", true},
        RuleCase{"RightHandCapitalWithLeftShift", true, LeftShift, "О", "О", false},
        RuleCase{"OptionOffLeftHandCapitalWithLeftShift", false, LeftShift, "А", "А", false},
        RuleCase{"OptionOffRightHandCapitalWithRightShift", false, RightShift, "О", "О", false},
        RuleCase{"BothShiftsHeld", true, BothShifts, "А", "А", false},
        RuleCase{"TheLeftLetGoBeforeTheRight", true, LeftThenRightShift, "А", "А", false},
        // Ё and ! lie on the left of the number row, : and ? on its right,
        // the comma on the full stop's key of the right hand.
        RuleCase{"CapitalYoWithLeftShift", true, LeftShift, "Ё", "Ё", true},
        RuleCase{"ExclamationWithLeftShift", true, LeftShift, "!", "!", true},
        RuleCase{"NumberSignWithRightShift", true, RightShift, "№", "№", false},
        RuleCase{"ColonWithRightShift", true, RightShift, ":", ":", true},
        RuleCase{"QuestionMarkWithLeftShift", true, LeftShift, "?", "?", false},
        RuleCase{"CommaWithRightShift", true, RightShift, ",", ",", true},
        RuleCase{"CommaWithLeftShift", true, LeftShift, ",", ",", false},
        // No Shift to judge: a small letter, a digit, Caps Lock's capital.
        RuleCase{"SmallLetter", true, {}, "а", "а", false},
        RuleCase{"Digit", true, {}, "5", "5", false},
        RuleCase{"CapitalWithoutShift", true, {}, "А", "А", false},
        // A wrong character is wrong anyway, not for its Shift.
        RuleCase{"WrongCharacter", true, LeftShift, "А", "В", false}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

}  // namespace
