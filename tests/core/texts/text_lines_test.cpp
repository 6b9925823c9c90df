/*
 * Checks how a prepared text becomes lines to type. BreakIntoLines cuts it into offset and length
 * pairs, and TextLineSource hands those lines out one at a time, keeping a position that can be
 * stored and used to go on later. NextLine only offers a line; LineTyped is the call that moves
 * on, and position, percentage and chapter caption follow from it. The heading rule and the menu
 * caption are tested on their own.
 */
#include "core/texts/text_line_source.h"
#include "core/texts/text_lines.h"
#include "core/training/line_generator.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Offsets, lengths and width count bytes of the code page, one to a character. The piece must
// therefore be cut before it is turned into UTF-8, where a Russian letter takes two bytes.
std::vector<std::string> Lines(const Text& text, std::size_t width)
{
    std::vector<std::string> lines;
    for (const TextLine& line : BreakIntoLines(text, width))
        lines.push_back(cp1251::ToUtf8(text.substr(line.offset, line.length)));
    return lines;
}

std::vector<std::string> AllLines(TextLineSource& source)
{
    std::vector<std::string> lines;
    while (const auto line = source.NextLine({})) {
        lines.push_back(cp1251::ToUtf8(*line));
        // Without this call NextLine would offer the same line again and the loop would never end.
        source.LineTyped();
    }
    return lines;
}

// The source takes shared ownership of the text, which lets one test build several sources over
// the same text.
std::shared_ptr<const Text> Shared(const char* utf8) { return std::make_shared<const Text>(W(utf8)); }

}  // namespace

struct BreakCase {
    const char* name;
    const char* text;  // UTF-8
    // Counted in characters, not in bytes of the UTF-8 above.
    std::size_t width;
    std::vector<std::string> lines;
};

void PrintTo(const BreakCase& row, std::ostream* out) { *out << row.name; }

class Breaking : public testing::TestWithParam<BreakCase> {};

TEST_P(Breaking, CutsAtSpacesAndSplitsOnlyWordsLongerThanALine)
{
    EXPECT_EQ(Lines(W(GetParam().text), GetParam().width), GetParam().lines);
}

// In long_word_after_words the nine letters do not fit behind "да", so they start a line and are
// split 4, 4 and 1; "а нет" would be five characters, so the last word moves down. In
// a_practice_line the second line is exactly 32 characters, and adding "подбоем," to the first
// would make 33, so the expected lines hold only for a PracticeLineLength of 32.
INSTANTIATE_TEST_SUITE_P(
    Rows, Breaking,
    testing::Values(
        BreakCase{"fits", "мама мыла раму", 32, {"мама мыла раму"}},
        BreakCase{"exactly_the_width", "мама мыла", 9, {"мама мыла"}},
        BreakCase{"one_over_breaks_at_the_space", "мама мыла", 8, {"мама", "мыла"}},
        BreakCase{"the_space_at_the_break_is_not_typed", "аа бб вв гг", 5, {"аа бб", "вв гг"}},
        BreakCase{"long_word_split", "ааааааааааа", 4, {"аааа", "аааа", "ааа"}},
        BreakCase{"long_word_after_words_starts_a_line", "да ааааааааа нет", 4, {"да", "аааа", "аааа", "а", "нет"}},
        BreakCase{"long_word_then_words_share_its_last_line", "ааааааа да", 4, {"аааа", "ааа", "да"}},
        BreakCase{"every_paragraph_starts_a_line", "один\nдва три\nчетыре", 32, {"один", "два три", "четыре"}},
        BreakCase{"a_practice_line", "В белом плаще с кровавым подбоем, шаркающей кавалерийской походкой",
                  PracticeLineLength, {"В белом плаще с кровавым", "подбоем, шаркающей кавалерийской", "походкой"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLineSource, GoesLineByLineToTheEndOfTheText)
{
    // After the last line the position equals the length, NextLine gives nothing, and the caption
    // has no chapter part because the text has no heading.
    TextLineSource source(Shared("Один два три.\nЧетыре"), 0);
    EXPECT_EQ(AllLines(source), (std::vector<std::string>{"Один два три.", "Четыре"}));
    EXPECT_TRUE(source.Done());
    EXPECT_EQ(source.Position(), source.Length());
    EXPECT_FALSE(source.NextLine({}));
    EXPECT_EQ(source.Caption(), "100 %");
}

TEST(TextLineSource, OffersALineAgainUntilItIsTypedToItsEnd)
{
    TextLineSource source(Shared("первая\nвторая\nтретья"), 0);
    EXPECT_EQ(source.NextLine({}), W("первая"));
    // A training that ends mid-line (the 40th error) leaves the place where it was.
    EXPECT_EQ(source.NextLine({}), W("первая"));
    EXPECT_EQ(source.Position(), 0u);
    source.LineTyped();
    // Six letters and the line break: the position is the start of the next line, not the end of
    // the one typed.
    EXPECT_EQ(source.Position(), 7u);
    EXPECT_EQ(source.NextLine({}), W("вторая"));
}

TEST(TextLineSource, GoesOnFromTheLineThatHoldsThePosition)
{
    const auto text = Shared("первая\nвторая\nтретья");
    TextLineSource left(text, 0);
    // LineTyped moves on without a NextLine before it; the current line is fixed by the position
    // alone.
    left.LineTyped();
    // A second start with the position the first one kept.
    TextLineSource resumed(text, left.Position());
    EXPECT_EQ(resumed.NextLine({}), W("вторая"));
    // A position inside a line (a text broken otherwise before) goes back to its start.
    EXPECT_EQ(TextLineSource(text, 10).NextLine({}), W("вторая"));
    EXPECT_EQ(TextLineSource(text, 10).Position(), 7u);
    EXPECT_FALSE(TextLineSource(text, 1000).NextLine({}));
}

TEST(TextLineSource, CaptionSaysHowFarAndTheChapter)
{
    const auto text = Shared("Вступление.\nГлава 1\nПервая глава.\nII\nВторая глава.\nПервый том был хорош.");
    // With its line breaks the text has 72 characters. Two lines typed put the position at 20, and
    // 20 / 72 is 27 %; four lines give 37 / 72 = 51 %, five give 51 / 72 = 70 %, all truncated.
    // The chapter is the last heading already passed.
    TextLineSource source(text, 0);
    EXPECT_EQ(cp1251::ToUtf8(source.Caption()), "0 %");
    source.LineTyped();
    source.LineTyped();
    EXPECT_EQ(cp1251::ToUtf8(source.Caption()), "Глава 1 — 27 %");
    source.LineTyped();
    source.LineTyped();
    EXPECT_EQ(cp1251::ToUtf8(source.Caption()), "II — 51 %");
    source.LineTyped();
    // A sentence that starts with a chapter word is no heading.
    EXPECT_EQ(cp1251::ToUtf8(source.Caption()), "II — 70 %");
}

// A paragraph and whether it counts as a chapter heading.
struct HeadingCase {
    const char* paragraph;
    bool heading;
};

class Headings : public testing::TestWithParam<HeadingCase> {};

TEST_P(Headings, AreShortChapterLines)
{
    EXPECT_EQ(IsChapterHeading(W(GetParam().paragraph)), GetParam().heading) << GetParam().paragraph;
}

// A chapter word must stand as a whole word, so "Томик" does not pass for "Том", and a long
// sentence starting with "Глава" is ruled out. Roman numerals and a number with a full stop pass
// without any chapter word.
INSTANTIATE_TEST_SUITE_P(Rows, Headings,
                         testing::Values(HeadingCase{"Глава 3", true}, HeadingCase{"ГЛАВА ПЕРВАЯ", true},
                                         HeadingCase{"Часть вторая. Москва", true}, HeadingCase{"Эпилог", true},
                                         HeadingCase{"XIV", true}, HeadingCase{"12.", true}, HeadingCase{"Томик стихов", false},
                                         HeadingCase{"Глава семьи сказал, что пора обедать, и все сели за стол.", false},
                                         HeadingCase{"Да.", false}, HeadingCase{"", false}));

TEST(TextLineSource, ShowsEForYoWhenAsked)
{
    TextLineSource source(Shared("Ёлка и ёж"), 0);
    // The setting acts on the line as it is handed out and leaves the text alone. That is why the
    // same line, offered again after switching back, has its ё again. One letter replaces one
    // letter, so offsets stay valid.
    source.TypeYoAsYe(true);
    EXPECT_EQ(source.NextLine({}), W("Елка и еж"));
    source.TypeYoAsYe(false);
    EXPECT_EQ(source.NextLine({}), W("Ёлка и ёж"));
}

TEST(TextMenuCaption, NamesTheTextAndHowFar)
{
    EXPECT_EQ(cp1251::ToUtf8(TextMenuCaption(W("Мастер и Маргарита"), 37, 100)), "Мастер и Маргарита — 37 %");
    // Truncated, so 100 % appears only when nothing is left. An empty text counts as finished,
    // which also avoids dividing by zero.
    EXPECT_EQ(PercentDone(999, 1000), 99);
    EXPECT_EQ(PercentDone(1000, 1000), 100);
    EXPECT_EQ(PercentDone(0, 0), 100);
}
