/*
 * Feeds single key presses to a KeyHints object and checks when its hints about a Latin layout,
 * Caps Lock and the Shift of the same hand come and go. A table of key rows covers the end state
 * of the first two hints, and two further tests follow the return values key by key, since each
 * hint depends on the keys before it. The last test covers AskedCharacter, which picks the
 * character asked for from a line holding "~" markers.
 */
#include "core/hints/key_hints.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Key {
    const char* typed;  // UTF-8, one character
    // Caps Lock is judged from this together with the letter's case: "Ф" without Shift counts
    // towards the hint, and so does "ф" with it.
    bool shift;
    const char* asked;  // UTF-8, one character; "" for none
};

struct Case {
    const char* what;
    std::vector<Key> keys;
    // Both flags are the state after the last key only; what the hints did midway is not checked.
    bool latinLayout;
    bool capsLock;
};

unsigned char Byte(const char* utf8)
{
    // A Russian letter takes two bytes in UTF-8 but one in Text, so the first byte is the whole
    // letter. The empty string becomes 0, which stands for nothing asked.
    const Text text = W(utf8);
    return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}

TEST(KeyHints, ComeAfterThreeKeysInARowAndGoWithTheirCause)
{
    // In the Backspace row f, j and f make the three, as the two erasures neither count nor break
    // it. A space rightly typed does break a Latin row, yet leaves a Caps Lock row going.
    const Case cases[] = {
        {"three Latin letters where Russian ones were asked", {{"f", 0, "а"}, {"j", 0, "о"}, {"f", 0, "а"}}, true, false},
        {"two are not enough", {{"f", 0, "а"}, {"j", 0, "о"}}, false, false},
        {"a space between starts the row again",
         {{"f", 0, "а"}, {"j", 0, "о"}, {" ", 0, " "}, {"f", 0, "а"}, {"j", 0, "о"}}, false, false},
        {"Backspace erasing the marker keeps the row going",
         {{"f", 0, "а"}, {"\b", 0, "а"}, {"j", 0, "а"}, {"\b", 0, "а"}, {"f", 0, "а"}}, true, false},
        {"Latin letters where a space was asked", {{"f", 0, " "}, {"f", 0, " "}, {"f", 0, " "}}, false, false},
        {"Latin letters after the training is over", {{"f", 0, ""}, {"f", 0, ""}, {"f", 0, ""}}, false, false},
        {"a Russian letter takes the Latin hint away",
         {{"f", 0, "а"}, {"j", 0, "о"}, {"f", 0, "а"}, {"о", 0, "а"}}, false, false},
        {"a space does not", {{"f", 0, "а"}, {"j", 0, "о"}, {"f", 0, "а"}, {" ", 0, "а"}}, true, false},
        {"three capitals without Shift", {{"Ф", 0, "ф"}, {"Ы", 0, "ы"}, {"В", 0, "в"}}, false, true},
        {"three small letters with Shift", {{"ф", 1, "ф"}, {"ы", 1, "ы"}, {"в", 1, "в"}}, false, true},
        {"capitals typed with Shift", {{"Ф", 1, "Ф"}, {"Ы", 1, "ы"}, {"В", 1, "в"}}, false, false},
        {"Latin capitals count for both", {{"F", 0, "а"}, {"J", 0, "о"}, {"F", 0, "а"}}, true, true},
        {"Ё is a capital too", {{"Ё", 0, "ё"}, {"Ё", 0, "ё"}, {"Ё", 0, "ё"}}, false, true},
        {"a letter in the case Shift asks for takes the Caps hint away",
         {{"Ф", 0, "ф"}, {"Ы", 0, "ы"}, {"В", 0, "в"}, {"а", 0, "а"}}, false, false},
        {"digits and spaces neither count nor break the row",
         {{"Ф", 0, "ф"}, {"1", 0, "ы"}, {" ", 0, "ы"}, {"Ы", 0, "ы"}, {"В", 0, "в"}, {",", 1, "а"}}, false, true},
    };
    for (const Case& c : cases) {
        // New for each case, so no row carries over.
        KeyHints hints;
        for (const Key& key : c.keys)
            hints.KeyJudged(Byte(key.typed), key.shift, Byte(key.asked));
        EXPECT_EQ(hints.LatinLayout(), c.latinLayout) << c.what;
        EXPECT_EQ(hints.CapsLock(), c.capsLock) << c.what;
    }
}

TEST(KeyHints, SayWhenAHintComesOrGoes)
{
    KeyHints hints;
    EXPECT_FALSE(hints.KeyJudged('f', false, Byte("а")));
    EXPECT_FALSE(hints.KeyJudged('f', false, Byte("а")));
    EXPECT_TRUE(hints.KeyJudged('f', false, Byte("а"))) << "the hint comes";
    EXPECT_FALSE(hints.KeyJudged('f', false, Byte("а"))) << "and stays";
    EXPECT_TRUE(hints.RussianLayoutEmulated()) << "the emulation takes it away";
    EXPECT_FALSE(hints.LatinLayout());
    EXPECT_FALSE(hints.RussianLayoutEmulated());
    // Had the earlier four presses still counted, this one would bring the hint back.
    EXPECT_FALSE(hints.KeyJudged('f', false, Byte("а"))) << "the row begins anew";
}

TEST(KeyHints, TheSameHandsShiftIsNotedAtOnceUntilTheNextRightKey)
{
    KeyHints hints;
    EXPECT_TRUE(hints.KeyJudged(Byte("А"), true, Byte("А"), true)) << "the note comes with the key";
    EXPECT_TRUE(hints.Shown().otherHandShift);
    EXPECT_FALSE(hints.KeyJudged(Byte("В"), true, Byte("А"))) << "a wrong key keeps it";
    EXPECT_TRUE(hints.KeyJudged(Byte("А"), true, Byte("А"))) << "the right key takes it away";
    EXPECT_FALSE(hints.Shown().otherHandShift);
}

TEST(AskedCharacter, IsTheOneBehindAMarker)
{
    TrainingState state;
    // CursorPos counts from 1: here 2 is the marker, so the "о" behind it is asked.
    state.PracticeLine = W("а~о");
    state.CursorPos = 1;
    EXPECT_EQ(AskedCharacter(state), Byte("а"));
    state.CursorPos = 2;
    EXPECT_EQ(AskedCharacter(state), Byte("о"));
    state.PracticeLine = W("а~");
    EXPECT_EQ(AskedCharacter(state), 0) << "a marker at the end of the line";
    state.CursorPos = 3;
    EXPECT_EQ(AskedCharacter(state), 0) << "past the end";
    // Back on a letter, so that only TrainingOver can make the answer 0.
    state.CursorPos = 1;
    state.TrainingOver = true;
    EXPECT_EQ(AskedCharacter(state), 0);
}

}  // namespace
