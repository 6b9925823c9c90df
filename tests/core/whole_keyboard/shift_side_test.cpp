#include "core/whole_keyboard/shift_side.h"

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

}  // namespace
