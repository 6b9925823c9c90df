/*
 * Checks practice lines built from real words: which words a list accepts, that a level uses just
 * the letters learnt, that lines are exactly filled, and when the source turns to another one
 * instead. The tests load the shipped list once and share it, or make up small lists whose word
 * lengths force a certain outcome. A counting fake stands in for the generated lines, so a test
 * can tell who produced a line and who was told that it was typed. Later tests measure how
 * preference, weak letters and weak keys shift the mixture.
 */
#include "core/words/word_line_source.h"
#include "core/words/word_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are, so a carriage return in the list would reach the
    // checks. A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const WordList& ShippedList()
{
    // Read on first use and kept until the program ends, so sources and string views may refer to
    // it freely. A list that cannot be read throws, and the next call tries again.
    static const WordList list = [] {
        auto read = WordList::FromFile(STUKOTEI_WORD_LIST);
        if (!read)
            throw std::runtime_error("cannot read " STUKOTEI_WORD_LIST);
        return std::move(*read);
    }();
    return list;
}

std::vector<Text> WordsOf(const Text& line)
{
    std::vector<Text> words;
    std::istringstream in(line);
    // Extraction swallows runs of spaces, so a doubled space goes unnoticed here; IsWordLine is
    // what catches it.
    for (Text word; in >> word;)
        words.push_back(word);
    return words;
}

// Stands for the generated lines: says which request it was asked for.
class FakeFallback : public LineSource {
public:
    std::optional<Text> NextLine(const LineRequest& request) override
    {
        ++asked;
        // The text names the kind and the level, for example «drill9», so one comparison shows
        // that the request was passed on unchanged.
        return Text(request.newLettersDrill ? "drill" : "generated") + std::to_string(request.level);
    }
    void LineTyped() override { ++typed; }
    Text Caption() const override { return "band"; }
    int asked = 0;
    int typed = 0;
};

// Every word of `length` letters over `letters`, in order, `count` of them.
std::string MadeUpWords(const Text& letters, std::size_t length, std::size_t count)
{
    std::string content;
    // Counts like an odometer with one wheel per letter of the word. Over «аовл» with length 3 it
    // gives ааа, аао, аав, аал, аоа and so on. A count above letters to the power of length would
    // start over and repeat words.
    std::vector<std::size_t> digits(length, 0);
    for (std::size_t made = 0; made < count; ++made) {
        for (std::size_t d : digits)
            content += letters[d];
        content += '\n';
        // Turns the last wheel and carries to the left only when it runs over. Testing before the
        // decrement lets the unsigned index stop after 0.
        for (std::size_t i = length; i-- > 0;) {
            if (++digits[i] < letters.size())
                break;
            digits[i] = 0;
        }
    }
    return content;
}

bool IsWordLine(const Text& line)
{
    // The length is tested first, so front() and back() are never called on an empty line.
    return line.size() == PracticeLineLength && line.front() != ' ' && line.back() != ' ' &&
           line.find("  ") == Text::npos;
}

}  // namespace

struct ContentCase {
    const char* name;
    const char* content;  // UTF-8
    std::vector<const char*> words;
};

class WordListContent : public testing::TestWithParam<ContentCase> {};

TEST_P(WordListContent, KeepsOnlyLowerCaseRussianWords)
{
    // W turns the UTF-8 of the source code into cp1251, the encoding the list is read in, where a
    // letter is one byte and sizes count letters.
    const WordList list = WordList::FromContent(W(GetParam().content));
    std::vector<Text> got;
    for (std::size_t i = 0; i < list.size(); ++i)
        got.emplace_back(list[i]);
    std::vector<Text> expected;
    for (const char* word : GetParam().words)
        expected.push_back(W(word));
    EXPECT_EQ(got, expected);
}

// A word is dropped whole and never trimmed or lowered: «дом» with a space after it, «Ёж» and «в2»
// all go, while a carriage return before the line end is taken off. A word as long as a line is
// still kept.
INSTANTIATE_TEST_SUITE_P(
    Rows, WordListContent,
    testing::Values(ContentCase{"notice_lines_are_no_words", "# кот\n#\nкот\nёж\n", {"кот", "ёж"}},
                    ContentCase{"cr_lf_and_no_last_line_end", "дом\r\nлес", {"дом", "лес"}},
                    ContentCase{"empty_lines_passed_over", "\n\nдом\n\n", {"дом"}},
                    ContentCase{"capitals_latin_hyphens_digits_passed_over",
                                "Москва\nкот\ncat\nкто-то\nв2\nЁж\nдом \n", {"кот"}},
                    ContentCase{"longer_than_a_line_passed_over",
                                "ааааааааааааааааааааааааааааааааа\nаааааааааааааааааааааааааааааааа\n",
                                {"аааааааааааааааааааааааааааааааа"}},
                    ContentCase{"nothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShippedWordList, EveryWordIsLowerCaseRussian)
{
    const std::string content = ReadFile(STUKOTEI_WORD_LIST);
    std::size_t words = 0;
    // Lines starting with # are allowed only at the top. After the first word, such a line is
    // checked like any other and fails as no Russian word.
    bool inNotice = true;
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        if (inNotice && line.starts_with('#'))
            continue;
        inNotice = false;
        ASSERT_FALSE(line.empty()) << "an empty line after word " << words;
        ASSERT_LE(line.size(), PracticeLineLength) << cp1251::ToUtf8(line);
        ASSERT_TRUE(std::all_of(line.begin(), line.end(),
                                [](char c) { return IsLowerRussianLetter(static_cast<unsigned char>(c)); }))
            << cp1251::ToUtf8(line);
        ++words;
    }
    EXPECT_GT(words, 10000u);
    // The reader drops nothing of it.
    EXPECT_EQ(ShippedList().size(), words);
    std::set<std::string_view> distinct;
    for (std::size_t i = 0; i < ShippedList().size(); ++i)
        distinct.insert(ShippedList()[i]);
    EXPECT_EQ(distinct.size(), words) << "a word stands twice";
}

TEST(WordLineSource, FromTheFirstLevelCarryingWordsEveryWordUsesOnlyLearntLetters)
{
    Random random;
    random.SeedRandom(20260101);
    auto owned = std::make_unique<FakeFallback>();
    // The reference is taken before ownership moves to the source. The fake stays where it is on
    // the heap, so its counters can be read as long as the source lives.
    FakeFallback& fallback = *owned;
    WordLineSource source(ShippedList(), random, std::move(owned));
    const std::set<std::string_view> shipped = [] {
        std::set<std::string_view> all;
        for (std::size_t i = 0; i < ShippedList().size(); ++i)
            all.insert(ShippedList()[i]);
        return all;
    }();
    int first = 0;
    for (int level = 1; level <= 16; ++level) {
        if (!source.CarriesWords(level)) {
            // Once a level carries words, each later one must too; a gap would send a learner back
            // to generated lines.
            EXPECT_EQ(first, 0) << "level " << level << " carries no words after level " << first << " did";
            continue;
        }
        if (first == 0)
            first = level;
        // Indexed by the cp1251 byte, hence the cast to unsigned char below: a negative char would
        // be out of range.
        const LetterSet letters = LettersOfLevel(level);
        for (int i = 0; i < 1000; ++i) {
            const auto line = source.NextLine({level, false, nullptr});
            ASSERT_TRUE(line);
            ASSERT_TRUE(IsWordLine(*line)) << "level " << level << ": '" << cp1251::ToUtf8(*line) << "'";
            for (const Text& word : WordsOf(*line)) {
                ASSERT_TRUE(shipped.contains(word)) << cp1251::ToUtf8(word);
                for (char c : word)
                    ASSERT_TRUE(letters.test(static_cast<unsigned char>(c)))
                        << "level " << level << ": " << cp1251::ToUtf8(word);
            }
        }
    }
    // CarriesWords is a promise: where it said yes, none of the thousand requests fell through to
    // the fake.
    EXPECT_EQ(fallback.asked, 0);
    // The first levels have too few words; from the third on there are plenty.
    EXPECT_GT(first, 1);
    EXPECT_LE(first, 3);
}

TEST(WordLineSource, SameSeedSameLines)
{
    auto lines = [](std::uint32_t seed) {
        Random random;
        random.SeedRandom(seed);
        WordLineSource source(ShippedList(), random, std::make_unique<FakeFallback>());
        std::vector<Text> made;
        // The level stays, rises and returns to 9, so the replay must match across changes of
        // level as well as within one.
        for (int level : {9, 9, 10, 16, 9})
            made.push_back(*source.NextLine({level, false, nullptr}));
        return made;
    };
    EXPECT_EQ(lines(7), lines(7));
    EXPECT_NE(lines(7), lines(8));
}

struct FallbackCase {
    const char* name;
    LineRequest request;
    const char* expected;  // the fake's line, or nothing for a line of words
};

class WordLineSourceFallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(WordLineSourceFallback, LeavesDrillsAndLevelsWithFewWordsToTheGeneratedLines)
{
    Random random;
    random.SeedRandom(3);
    auto owned = std::make_unique<FakeFallback>();
    FakeFallback& fallback = *owned;
    WordLineSource source(ShippedList(), random, std::move(owned));
    const auto line = source.NextLine(GetParam().request);
    ASSERT_TRUE(line);
    // A null expectation means a line of words. The end of a line is reported to the fake only
    // when the fake made that line, otherwise its count must stay at 0.
    if (GetParam().expected) {
        EXPECT_EQ(*line, GetParam().expected);
        source.LineTyped();
        EXPECT_EQ(fallback.typed, 1) << "the generated line's end goes to its source";
    } else {
        EXPECT_TRUE(IsWordLine(*line)) << cp1251::ToUtf8(*line);
        source.LineTyped();
        EXPECT_EQ(fallback.typed, 0);
    }
    // The caption comes from the fallback whichever of the two made the line.
    EXPECT_EQ(source.Caption(), "band");
}

// The shipped list carries words from level 3 on, so levels 2 and 3 mark the boundary. A drill
// goes to the fallback even at level 9, which has words enough.
INSTANTIATE_TEST_SUITE_P(Rows, WordLineSourceFallback,
                         testing::Values(FallbackCase{"level_1", {1, false, nullptr}, "generated1"},
                                         FallbackCase{"level_2", {2, false, nullptr}, "generated2"},
                                         FallbackCase{"drill_at_level_9", {9, true, nullptr}, "drill9"},
                                         FallbackCase{"mixed_at_level_3", {3, false, nullptr}, nullptr},
                                         FallbackCase{"mixed_at_level_16", {16, false, nullptr}, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WordLineSource, FillsTheLineExactlyWhereOnlySomeLengthCombinationsFit)
{
    // Words of four and five letters only: 32 characters take three of each
    // (with five spaces), so a line filled word by word without looking
    // ahead would end short or long.
    const Text letters = W("аовл");
    const WordList list = WordList::FromContent(MadeUpWords(letters, 4, 40) + MadeUpWords(letters, 5, 40));
    Random random;
    random.SeedRandom(11);
    auto owned = std::make_unique<FakeFallback>();
    FakeFallback& fallback = *owned;
    WordLineSource source(list, random, std::move(owned));
    for (int i = 0; i < 200; ++i) {
        const auto line = source.NextLine({2, false, nullptr});
        // Tests the optional before looking into it; value_or keeps the message from reading an
        // empty one.
        ASSERT_TRUE(line && IsWordLine(*line)) << cp1251::ToUtf8(line.value_or(""));
        std::map<std::size_t, int> lengths;
        for (const Text& word : WordsOf(*line))
            ++lengths[word.size()];
        // With a words of four and b of five, and a space between words, 4a + 5b + (a + b - 1) =
        // 32, so 5a + 6b = 33. The one solution in whole numbers is a = 3 and b = 3.
        EXPECT_EQ(lengths, (std::map<std::size_t, int>{{4, 3}, {5, 3}}));
    }
    EXPECT_EQ(fallback.asked, 0);
}

TEST(WordLineSource, FallsBackWhereTheWordsCannotFillALine)
{
    // 64 words of three letters: n words take 4n - 1 characters, never 32.
    const WordList list = WordList::FromContent(MadeUpWords(W("аовл"), 3, 64));
    Random random;
    random.SeedRandom(11);
    auto owned = std::make_unique<FakeFallback>();
    WordLineSource source(list, random, std::move(owned));
    // The count says how many words the level's letters allow, which here is all 64. Whether they
    // can add up to a line is a separate question, and CarriesWords says no.
    EXPECT_EQ(source.WordCount(2), 64u);
    EXPECT_FALSE(source.CarriesWords(2));
    EXPECT_EQ(source.NextLine({2, false, nullptr}), "generated2");
}

TEST(WordLineSource, NeedsEnoughWordsToCarryALevel)
{
    const Text letters = W("аовл");
    // 276 words, the short ones first. Eleven words of two letters fill a line (22 letters and 10
    // spaces), so lengths are no obstacle here and the number of words is what decides.
    const std::string content = MadeUpWords(letters, 1, 4) + MadeUpWords(letters, 2, 16) + MadeUpWords(letters, 4, 256);
    auto carries = [&](std::size_t words) {
        std::string part;
        std::istringstream in(content);
        std::string line;
        // Takes the first `words` entries of the same content, so the two calls below differ by a
        // single word.
        for (std::size_t i = 0; i < words && std::getline(in, line); ++i)
            part += line + "\n";
        const WordList list = WordList::FromContent(part);
        Random random;
        return WordLineSource(list, random, std::make_unique<FakeFallback>()).CarriesWords(2);
    };
    EXPECT_FALSE(carries(FewestWordsForLines - 1));
    EXPECT_TRUE(carries(FewestWordsForLines));
}

TEST(WordLineSource, PreferredWordsComeUpMoreOften)
{
    Random random;
    random.SeedRandom(5);
    auto owned = std::make_unique<FakeFallback>();
    WordLineSource source(ShippedList(), random, std::move(owned));
    const int level = 16;
    // The place in the list stands for preference, earlier words being the preferred ones.
    std::map<Text, std::size_t> rank;
    for (std::size_t i = 0; i < ShippedList().size(); ++i)
        rank.emplace(ShippedList()[i], i);
    // Among words of one length, to see the order and not the lengths.
    std::size_t earlier = 0, later = 0;
    std::vector<std::size_t> ofSix;
    for (std::size_t i = 0; i < ShippedList().size(); ++i) {
        if (ShippedList()[i].size() == 6)
            ofSix.push_back(i);
    }
    // The middle word of those with six letters, not of the whole list, so half of them lie before
    // it. Without any preference the two counts would come out about equal.
    const std::size_t middle = ofSix[ofSix.size() / 2];
    for (int i = 0; i < 2000; ++i) {
        for (const Text& word : WordsOf(*source.NextLine({level, false, nullptr}))) {
            if (word.size() == 6)
                (rank.at(word) < middle ? earlier : later) += 1;
        }
    }
    // At least a quarter more: 4000 later words would call for more than 5000 earlier ones.
    EXPECT_GT(earlier, later * 5 / 4) << earlier << " earlier, " << later << " later";
    EXPECT_GT(later, 0u) << "the later words must not drop out";
}

TEST(WordLineSource, WeakLettersComeUpMoreOftenInTheWords)
{
    // ш is drilled eight times as much as any other letter.
    LetterWeights weights;
    weights.fill(1000);
    // The weights leave out the space that opens LevelLetters, so a letter's index is one lower
    // than its position there.
    const auto sha = static_cast<std::size_t>(LevelLetters.find(W("ш")) - 1);
    weights[sha] = 8000;
    auto share = [&](const LetterWeights* drilled) {
        // A fresh Random and a fresh source for every call, so the runs differ in nothing but the
        // weights, and a repeat with the same weights gives the same share.
        Random random;
        random.SeedRandom(9);
        WordLineSource source(ShippedList(), random, std::make_unique<FakeFallback>());
        std::size_t withSha = 0, words = 0;
        for (int i = 0; i < 2000; ++i) {
            for (const Text& word : WordsOf(*source.NextLine({12, false, drilled}))) {
                ++words;
                // A word counts once, however many ш it holds, so the share is of words and not of
                // letters.
                withSha += word.find(W("ш")) != Text::npos;
            }
        }
        return static_cast<double>(withSha) / static_cast<double>(words);
    };
    const double even = share(nullptr);
    const double drilled = share(&weights);
    EXPECT_GT(drilled, even * 3) << even << " evenly, " << drilled << " drilled";
    // Back to even mixing when the weights go.
    EXPECT_NEAR(share(nullptr), even, 1e-12);
}

struct KeyboardCase {
    const char* name;
    KeyboardMaterial material;
};

void PrintTo(const KeyboardCase& row, std::ostream* out) { *out << row.name; }

class WordLinesWithTheWholeKeyboard : public testing::TestWithParam<KeyboardCase> {};

// Every token is a word of the list (a capital first, a mark after, where
// ticked) or a number; nothing else comes into a line, and it stays 32 long.
TEST_P(WordLinesWithTheWholeKeyboard, AddOnlyWhatIsTickedAndKeepTheLength)
{
    const KeyboardMaterial& material = GetParam().material;
    Random random;
    random.SeedRandom(17);
    WordLineSource source(ShippedList(), random, std::make_unique<FakeFallback>());
    // Set on the source before the first line, unlike the weights, which travel with each request.
    source.UseKeyboard(material);
    std::set<std::string_view> shipped;
    for (std::size_t i = 0; i < ShippedList().size(); ++i)
        shipped.insert(ShippedList()[i]);
    // Tallied over all the lines, because the checks inside the loop would also pass if a ticked
    // kind never appeared.
    std::size_t capitals = 0, numbers = 0, marks = 0, withYo = 0;
    for (int i = 0; i < 1000; ++i) {
        const Text line = *source.NextLine({9, false, nullptr});
        ASSERT_TRUE(IsWordLine(line)) << "'" << cp1251::ToUtf8(line) << "'";
        for (Text token : WordsOf(line)) {
            // Numbers are settled first and skip the word checks. They have one to four digits and
            // carry no sign or mark, so «12,» would fail.
            if (token[0] >= '0' && token[0] <= '9') {
                ASSERT_TRUE(material.digits) << cp1251::ToUtf8(line);
                ASSERT_LE(token.size(), 4u);
                ASSERT_EQ(token.find_first_not_of("0123456789"), Text::npos) << token;
                ++numbers;
                continue;
            }
            if (std::string_view(",.!?:;").find(token.back()) != std::string_view::npos) {
                ASSERT_TRUE(material.marks) << cp1251::ToUtf8(line);
                // The token is undone step by step until it matches the list: the mark comes off,
                // then the capital is lowered, so «Кот,» becomes «кот».
                token.pop_back();
                ++marks;
            }
            // A reference into the token, so lowering `first` changes the word looked up below. It
            // is unsigned because cp1251 letters lie above 0x7F and could be negative as plain
            // char.
            auto& first = reinterpret_cast<unsigned char&>(token[0]);
            if ((first >= 0xC0 && first < 0xE0) || first == 0xA8) {
                ASSERT_TRUE(material.capitals) << cp1251::ToUtf8(line);
                first = first == 0xA8 ? 0xB8 : static_cast<unsigned char>(first + 0x20);
                ++capitals;
            }
            ASSERT_TRUE(shipped.contains(token)) << cp1251::ToUtf8(token) << " in " << cp1251::ToUtf8(line);
            // Counted after the capital is lowered, so a word starting with Ё is found by the same
            // search.
            withYo += token.find('\xB8') != Text::npos;
        }
    }
    // Each equality demands that a ticked kind turned up and that an unticked one did not.
    EXPECT_EQ(capitals > 0, material.capitals);
    EXPECT_EQ(numbers > 0, material.digits);
    EXPECT_EQ(marks > 0, material.marks);
    EXPECT_EQ(withYo > 0, material.yo) << "level 9 has е, so ё may stand in words";
}

INSTANTIATE_TEST_SUITE_P(Rows, WordLinesWithTheWholeKeyboard,
                         testing::Values(KeyboardCase{"nothing", {}}, KeyboardCase{"yo", {.yo = true}},
                                         KeyboardCase{"capitals", {.capitals = true}},
                                         KeyboardCase{"digits", {.digits = true}}, KeyboardCase{"marks", {.marks = true}},
                                         KeyboardCase{"all", {true, true, true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The word lines draw the rest of the keyboard by the weak keys' weights too.
TEST(WordLineSource, AMissedDigitAndAMissedMarkComeUpMoreOften)
{
    KeyboardWeights keys;
    keys.digits.fill(1000);
    keys.marks.fill(1000);
    keys.capitals.fill(1000);
    keys.yo = 1000;
    // By weight 7 goes from 1 in 10 digits to 11 in 20, 5.5 times as often, so the factor 3 below
    // leaves a margin.
    keys.digits[7] = 11000;
    keys.marks[KeyboardMarks.find('?')] = 11000;
    const auto counts = [&](const KeyboardWeights* weights) {
        Random random;
        random.SeedRandom(5);
        WordLineSource source(ShippedList(), random, std::make_unique<FakeFallback>());
        source.UseKeyboard({.digits = true, .marks = true});
        // One counter per byte value; the cast below keeps Russian letters from giving a negative
        // index.
        std::array<long, 256> count{};
        for (int i = 0; i < 1000; ++i) {
            const Text line = *source.NextLine({9, false, nullptr, weights});
            EXPECT_TRUE(IsWordLine(line)) << cp1251::ToUtf8(line);
            for (char c : line)
                ++count[static_cast<unsigned char>(c)];
        }
        return count;
    };
    const auto even = counts(nullptr);
    const auto weighed = counts(&keys);
    EXPECT_GT(weighed['7'], 3 * even['7']);
    // Compared with 3 in the same run as well, so a mere rise in the amount of numbers would not
    // be enough to pass.
    EXPECT_GT(weighed['7'], 3 * weighed['3']);
    EXPECT_GT(weighed['?'], 3 * even['?']);
    EXPECT_LT(weighed[','], even[',']) << "the other marks make room";
}

}  // namespace
