/*
 * Checks which keys of the on-screen keyboard light up for a character, and where the keys are
 * placed. Characters written in UTF-8 pass through W into one-byte code page text, which the two
 * highlight methods use to change a KeyStates. The tests then compare its rows with those of an
 * untouched one, a lit key being worth 2 more than its zone colour. Highlighting tests usually
 * light another key first, because putting out the previous key matters as much as lighting the
 * new one. The remaining tests cover the helpers for hands, upper case and centring, and the
 * geometry that KeyboardLayout derives from the states.
 */
#include "core/keyboard/keyboard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Failure messages print these as numbers, so "row 1 key 3" means Home, the fourth key.
enum Row { Upper, Home, Lower, Number };

struct Lit {
    Row row;
    // Counts from 0 at the left end of the row's letters: in the home row ф is 0, а is 3 and о is
    // 6.
    int index;
};

// The reference for the zone colours. It is shared by the tests and const, so none of them can
// light a key in it.
const KeyStates Initial{};

// Every key is at its zone colour, except `lit`, which shows the bright form.
void ExpectOnlyLit(const KeyStates& states, std::optional<Lit> lit)
{
    // The parameters are generic so that one lambda can serve rows of different lengths.
    auto check = [&](Row row, const auto& actual, const auto& initial) {
        for (std::size_t i = 0; i < actual.size(); ++i) {
            // An empty `lit` stops the && before the dereference and makes each key expected dark.
            const bool isLit = lit && lit->row == row && lit->index == static_cast<int>(i);
            // Looks at each key, not just the expected one, so a key left lit by an earlier call
            // fails too.
            EXPECT_EQ(actual[i], initial[i] + (isLit ? 2 : 0)) << "row " << row << " key " << i;
        }
    };
    check(Upper, states.UpperRowStates, Initial.UpperRowStates);
    check(Home, states.HomeRowStates, Initial.HomeRowStates);
    check(Lower, states.LowerRowStates, Initial.LowerRowStates);
    // The rest of the keyboard lights only for the whole keyboard.
    check(Number, states.NumberRowStates, Initial.NumberRowStates);
    // HighlightKey leaves both Shifts dark even for a capital, and must also put out one lit by
    // HighlightWholeKeyboard.
    EXPECT_EQ(states.LeftShiftState, Zone1Key);
    EXPECT_EQ(states.RightShiftState, Zone2Key);
}

TEST(HighlightKey, NoKeyIsLitBeforeTheFirstCall)
{
    // Zone colours end at 2 and lighting adds 2, so a zone 1 key that started out lit would show
    // up here as 3.
    for (int s : Initial.UpperRowStates) EXPECT_LE(s, 2);
    for (int s : Initial.HomeRowStates) EXPECT_LE(s, 2);
    for (int s : Initial.LowerRowStates) EXPECT_LE(s, 2);
}

struct Case {
    const char* text;  // UTF-8
    // Empty when the text must leave the keyboard dark, which also means putting out the key lit
    // before it.
    std::optional<Lit> lit;
};

TEST(HighlightKey, LightsTheKeyOfOneCharacterAndPutsThePreviousOneOut)
{
    const Case cases[] = {
        {"а", Lit{Home, 3}},   // zone 2: 2 -> 4
        {"о", Lit{Home, 6}},   // zone 1: 1 -> 3
        {"А", Lit{Home, 3}},
        {"й", Lit{Upper, 0}},
        {"Ъ", Lit{Upper, 11}},
        {"я", Lit{Lower, 0}},
        {".", Lit{Lower, 9}},
        {" ", std::nullopt},   // the space bar is never lit
        {"5", std::nullopt},   // nor the number row
        {"-", std::nullopt},
        {",", std::nullopt},
        {"ё", std::nullopt},   // Ё lives on the number row only
        {"Ё", std::nullopt},
        {"~", std::nullopt},
        {"a", std::nullopt},   // Latin: upper-cased, but no key has it
        {"", std::nullopt},
        {"аа", std::nullopt},
        {"ао", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KeyStates states;
        // ж is key 9 of the home row. Without this call the cases that expect no lit key would
        // pass even if HighlightKey did nothing.
        states.HighlightKey(W("ж"));  // some other key lit before
        states.HighlightKey(W(c.text));
        ExpectOnlyLit(states, c.lit);
    }
}

TEST(HighlightKey, EveryLetterOfTheRowsLightsItsOwnKeyInEitherCase)
{
    const struct {
        Row row;
        const char* lower;
        const char* upper;
    } rows[] = {
        {Upper, "йцукенгшщзхъ", "ЙЦУКЕНГШЩЗХЪ"},
        {Home, "фывапролджэ", "ФЫВАПРОЛДЖЭ"},
        {Lower, "ячсмитьбю.", "ЯЧСМИТЬБЮ."},
    };
    // Kept across the whole loop, so each letter must also put out the one before it, including at
    // the step from one row to the next.
    KeyStates states;
    for (const auto& row : rows) {
        // After W each letter is one byte, so a position in the string is also the index of the
        // key. In UTF-8 a Cyrillic letter would take two.
        const Text lower = W(row.lower), upper = W(row.upper);
        ASSERT_EQ(lower.size(), upper.size());
        for (std::size_t i = 0; i < lower.size(); ++i) {
            // The capital follows its small letter on the same key, so the second call must keep
            // lit a key that is already lit.
            for (const Text& text : {Text(1, lower[i]), Text(1, upper[i])}) {
                // The text is in the code page and has to go back to UTF-8 to be readable in the
                // test output.
                SCOPED_TRACE(cp1251::ToUtf8(text));
                states.HighlightKey(text);
                ExpectOnlyLit(states, Lit{row.row, static_cast<int>(i)});
            }
        }
    }
}

// Has no value for both Shifts, since a character takes at most the one opposite its own hand.
enum class ShiftLit { None, Left, Right };

struct WholeCase {
    // Becomes the end of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    const char* text;  // UTF-8
    std::optional<Lit> lit;
    ShiftLit shift;
};

// GoogleTest finds this through the namespace of WholeCase, so it must stay beside the type.
// Without it a failing parameter is printed as raw bytes.
void PrintTo(const WholeCase& c, std::ostream* out) { *out << c.name; }

class WholeKeyboardHighlight : public testing::TestWithParam<WholeCase> {};

// The key of the character, the number row's too, and for a character typed
// with Shift the Shift of the other hand; everything else in its zone colour.
TEST_P(WholeKeyboardHighlight, LightsTheKeyAndTheOtherHandsShift)
{
    const WholeCase& c = GetParam();
    KeyStates states;
    states.HighlightWholeKeyboard(W("Ж"));  // a letter and the left Shift lit before
    states.HighlightWholeKeyboard(W(c.text));
    // Differs from ExpectOnlyLit in what surrounds it: here the number row may hold the lit key
    // and a Shift may be lit as well.
    auto check = [&](Row row, const auto& actual, const auto& initial) {
        for (std::size_t i = 0; i < actual.size(); ++i) {
            const bool isLit = c.lit && c.lit->row == row && c.lit->index == static_cast<int>(i);
            EXPECT_EQ(actual[i], initial[i] + (isLit ? 2 : 0)) << "row " << row << " key " << i;
        }
    };
    check(Upper, states.UpperRowStates, Initial.UpperRowStates);
    check(Home, states.HomeRowStates, Initial.HomeRowStates);
    check(Lower, states.LowerRowStates, Initial.LowerRowStates);
    check(Number, states.NumberRowStates, Initial.NumberRowStates);
    // The hand decides the Shift, not the zone colour of the letter: А is typed by the left hand
    // and expects the right Shift, О the other way round.
    EXPECT_EQ(states.LeftShiftState, c.shift == ShiftLit::Left ? LitZone1Key : Zone1Key);
    EXPECT_EQ(states.RightShiftState, c.shift == ShiftLit::Right ? LitZone2Key : Zone2Key);
    // The layout draws what the states say.
    for (const KeyPlace& key : KeyboardLayout(states)) {
        if (key.picture == Picture::LeftShift) {
            EXPECT_EQ(key.image, states.LeftShiftState);
        } else if (key.picture == Picture::RightShift) {
            EXPECT_EQ(key.image, states.RightShiftState);
        } else if (c.lit && c.lit->row == Number && key.y == 0 && key.x == 46 * c.lit->index) {
            // Keys of the number row are looked up by position, 46 apart from x 0: the digit 7 has
            // index 7 and so x 322.
            EXPECT_EQ(key.image, states.NumberRowStates[static_cast<std::size_t>(c.lit->index)]);
        }
    }
}

// The hands divide between 5 and 6: % on the 5 key takes the right Shift, : on the 6 key the left.
// The comma shares key 9 of the lower row with the full stop and differs only by its Shift. The
// lambda at the end turns each case's name into the name of its test.
INSTANTIATE_TEST_SUITE_P(
    KeyStates, WholeKeyboardHighlight,
    testing::Values(WholeCase{"SmallLetter", "а", Lit{Home, 3}, ShiftLit::None},
                    WholeCase{"LeftHandCapitalTakesTheRightShift", "А", Lit{Home, 3}, ShiftLit::Right},
                    WholeCase{"RightHandCapitalTakesTheLeftShift", "О", Lit{Home, 6}, ShiftLit::Left},
                    WholeCase{"Yo", "ё", Lit{Number, 0}, ShiftLit::None},
                    WholeCase{"CapitalYo", "Ё", Lit{Number, 0}, ShiftLit::Right},
                    WholeCase{"Digit", "7", Lit{Number, 7}, ShiftLit::None},
                    WholeCase{"Zero", "0", Lit{Number, 10}, ShiftLit::None},
                    WholeCase{"Dash", "-", Lit{Number, 11}, ShiftLit::None},
                    WholeCase{"ExclamationOnTheOneKey", "!", Lit{Number, 1}, ShiftLit::Right},
                    WholeCase{"NumberSignOnTheThreeKey", "№", Lit{Number, 3}, ShiftLit::Right},
                    WholeCase{"PercentOnTheFiveKey", "%", Lit{Number, 5}, ShiftLit::Right},
                    WholeCase{"ColonOnTheSixKey", ":", Lit{Number, 6}, ShiftLit::Left},
                    WholeCase{"QuestionMarkOnTheSevenKey", "?", Lit{Number, 7}, ShiftLit::Left},
                    WholeCase{"FullStop", ".", Lit{Lower, 9}, ShiftLit::None},
                    WholeCase{"CommaOnTheFullStopsKey", ",", Lit{Lower, 9}, ShiftLit::Left},
                    WholeCase{"Space", " ", std::nullopt, ShiftLit::None},
                    WholeCase{"LatinLetter", "a", std::nullopt, ShiftLit::None},
                    WholeCase{"TwoCharacters", "аа", std::nullopt, ShiftLit::None}),
    [](const testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

TEST(HighlightKey, PutsOutWhatTheWholeKeyboardLit)
{
    KeyStates states;
    // Lights the 5 key and the right Shift, neither of which HighlightKey is expected to light
    // itself but both of which it must clear.
    states.HighlightWholeKeyboard(W("%"));
    states.HighlightKey(W("о"));
    ExpectOnlyLit(states, Lit{Home, 6});
}

TEST(KeyTyping, TellsTheHandByTheFingerZones)
{
    // Most of the pairs sit on either side of the line between the hands, such as 5 and 6, е and
    // н, п and р, и and т.
    const std::pair<const char*, Hand> cases[] = {
        {"5", Hand::Left}, {"6", Hand::Right}, {"ё", Hand::Left}, {"=", Hand::Right}, {"е", Hand::Left},
        {"н", Hand::Right}, {"п", Hand::Left}, {"р", Hand::Right}, {"и", Hand::Left}, {"т", Hand::Right},
        {"Я", Hand::Left}, {",", Hand::Right}, {"/", Hand::Right}};
    for (const auto& [text, hand] : cases) {
        const auto key = KeyTyping(static_cast<unsigned char>(W(text)[0]));
        // Must come before key->hand, as the result may be empty; a missing key ends the test.
        ASSERT_TRUE(key) << text;
        EXPECT_EQ(key->hand, hand) << text;
    }
    // Characters without a hand give an empty result, so a caller has to test it before reading
    // the hand.
    EXPECT_FALSE(KeyTyping(' '));
    EXPECT_FALSE(KeyTyping('@'));
}

TEST(HighlightKey, TheSameCharacterTwiceKeepsItsKeyLit)
{
    KeyStates states;
    states.HighlightKey(W("о"));
    // An implementation that lit the new key and only then put out the previous one would leave о
    // dark here.
    states.HighlightKey(W("о"));
    ExpectOnlyLit(states, Lit{Home, 6});
    states.HighlightKey(W(" "));
    ExpectOnlyLit(states, std::nullopt);
}

TEST(UpperCase, MapsOnlyTheLettersOfTheCodePage)
{
    // ё has to be handled apart from the other letters: а to я lie 0x20 above their capitals, but
    // ё (0xB8) is only 0x10 above Ё (0xA8).
    EXPECT_EQ(UpperCase(W("абвгдеёжзийклмнопрстуфхцчшщъыьэюя")), W("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
    EXPECT_EQ(UpperCase("az AZ 09 ~.,-"), "AZ AZ 09 ~.,-");
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) {
        // The small letters are a to z, а to я from 0xE0 up, and ё at 0xB8. Every other byte must
        // come back unchanged, capitals and the code page's non-Russian letters included.
        const bool letter = (b >= 'a' && b <= 'z') || b >= 0xE0 || b == 0xB8;
        if (!letter) {
            EXPECT_EQ(UpperCase(Text(1, static_cast<char>(b))), Text(1, static_cast<char>(b))) << "byte " << b;
        }
    }
}

TEST(KeyboardLeft, CentresOnTheScreenTruncatingTowardZero)
{
    // The results follow (width - 690) / 2: 1024 gives 167, and 640 gives -25, which is not
    // clamped to 0. For 689 the division -1 / 2 must give 0, where rounding down would give -1.
    const std::pair<int, int> cases[] = {{1024, 167}, {800, 55}, {640, -25}, {689, 0}, {691, 0}, {690, 0}};
    for (auto [width, left] : cases)
        EXPECT_EQ(KeyboardLeftFor(width), left) << "screen width " << width;
}

TEST(KeyboardLayout, RowsAreGaplessAndEndWhereTheEnterKeyNeedsThem)
{
    // For each row: the keys from left to right must touch, first to last.
    std::map<int, std::vector<KeyPlace>> rows;
    // Enter is kept out of the rows, and those at y 46 and 92 therefore end at 621 and 586, short
    // of the others.
    for (const KeyPlace& k : KeyboardLayout(Initial))
        if (k.picture != Picture::Enter)
            rows[k.y].push_back(k);
    // Stops before the loop if the number of rows is wrong, since extent.at(y) throws for a y that
    // is not listed.
    ASSERT_EQ(rows.size(), 5u);
    // Maps the y of a row to its left edge and its right edge, the latter being x plus width of
    // the last key.
    const std::map<int, std::pair<int, int>> extent = {
        {0, {0, 690}}, {46, {0, 621}}, {92, {0, 586}}, {138, {0, 690}}, {184, {0, 691}}};
    for (auto& [y, keys] : rows) {
        SCOPED_TRACE("row at y " + std::to_string(y));
        // Neighbours are compared below, so the keys must be in order of x, which need not be the
        // order in which the layout lists them.
        std::sort(keys.begin(), keys.end(), [](const KeyPlace& a, const KeyPlace& b) { return a.x < b.x; });
        EXPECT_EQ(keys.front().x, extent.at(y).first);
        // Starts at the second key, and the exact comparison fails for an overlap as well as for a
        // gap.
        for (std::size_t i = 1; i < keys.size(); ++i)
            EXPECT_EQ(keys[i].x, keys[i - 1].x + keys[i - 1].width);
        EXPECT_EQ(keys.back().x + keys.back().width, extent.at(y).second);
    }
}

TEST(KeyboardLayout, LetterKeysShowTheirStateAndCapitalLetter)
{
    KeyStates states;
    states.HighlightKey(W("о"));
    // The layout is built from the states as they are now, so the key has to be lit before this
    // call.
    const auto layout = KeyboardLayout(states);
    // The key is found by its capital label although the small letter lit it. The О is Cyrillic; a
    // Latin O is another byte and would not match.
    const auto o = std::find_if(layout.begin(), layout.end(), [](const KeyPlace& k) { return k.label == W("О"); });
    ASSERT_NE(o, layout.end());
    EXPECT_EQ(o->image, LitZone1Key);
    // The letters of the home row start at x 80, which puts key 6 at 356.
    EXPECT_EQ(o->x, 80 + 46 * 6);
    EXPECT_EQ(o->y, 92);
    EXPECT_EQ(o->labelX - o->x, 10);
    EXPECT_EQ(o->labelY - o->y, 10);
    EXPECT_EQ(layout.front().picture, Picture::Enter);  // under Ъ, so drawn first
}

}  // namespace
