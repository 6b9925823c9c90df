/*
 * Checks practice lines that add ё, capitals, digits and marks to a level's letters. Known lines
 * pin the output for fixed seeds, and a sweep over settings checks spelling rules on hundreds of
 * random lines. Further tests measure how key weights shift the draws, from the factor KeyDraws
 * computes up to counts in finished lines. The last ones replay the order in which
 * WholeKeyboardSource hands out drills and mixed lines. Text is cp1251, one byte per character,
 * and every comparison of lines relies on two Random objects being seeded alike and drawn from in
 * the same order.
 */
#include "core/layout/russian_layout.h"
#include "core/whole_keyboard/whole_keyboard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr KeyboardMaterial Yo{.yo = true};
constexpr KeyboardMaterial Capitals{.capitals = true};
constexpr KeyboardMaterial Digits{.digits = true};
constexpr KeyboardMaterial Marks{.marks = true};
constexpr KeyboardMaterial Everything{true, true, true, true};

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// In cp1251 the capitals А to Я fill 0xC0 to 0xDF, while Ё stands apart at 0xA8. The small letters
// fill 0xE0 to 0xFF, with ё at 0xB8.
bool IsCapital(unsigned char c) { return (c >= 0xC0 && c <= 0xDF) || c == 0xA8; }
bool IsSmallLetter(unsigned char c) { return c >= 0xE0 || c == 0xB8; }
// Defined by exclusion, so a byte that is no letter, digit or space counts as a mark, № (0xB9)
// among them.
bool IsMark(unsigned char c) { return c != ' ' && !IsDigit(c) && !IsCapital(c) && !IsSmallLetter(c); }
bool IsYo(unsigned char c) { return c == 0xB8 || c == 0xA8; }

// The small letter of a capital, ё of Ё.
unsigned char Small(unsigned char c)
{
    // Ё and ё lie 0x10 apart, the other pairs 0x20 (А 0xC0, а 0xE0), so Ё has to be handled before
    // the general step.
    if (c == 0xA8)
        return 0xB8;
    return IsCapital(c) ? static_cast<unsigned char>(c + 0x20) : c;
}

// What the Russian layout types on one of its keys, plain or with Shift, and
// Text written in real text: one space between tokens, none at either end.
void ExpectTypableText(const Text& line)
{
    // A failed length check leaves this helper at once, which also keeps front() and back() off an
    // empty line. The caller's test goes on.
    ASSERT_EQ(line.size(), PracticeLineLength) << cp1251::ToUtf8(line);
    EXPECT_NE(line.front(), ' ') << cp1251::ToUtf8(line);
    EXPECT_NE(line.back(), ' ') << cp1251::ToUtf8(line);
    EXPECT_EQ(line.find("  "), Text::npos) << cp1251::ToUtf8(line);
    for (char c : line)
        EXPECT_NE(RussianKeyTyping(static_cast<unsigned char>(c)), nullptr)
            << "«" << cp1251::ToUtf8(Text(1, c)) << "» in " << cp1251::ToUtf8(line);
}

// The first letter of the token at `at` when it is a word, quoted or bracketed or not.
std::optional<unsigned char> WordStart(const Text& line, std::size_t at)
{
    // One opening quote or bracket is skipped: for «(ик)» at 0 the result is и. A number, a dash
    // or the end of the line gives nothing.
    if (at < line.size() && (line[at] == '"' || line[at] == '('))
        ++at;
    if (at >= line.size())
        return std::nullopt;
    const auto c = static_cast<unsigned char>(line[at]);
    if (IsSmallLetter(c) || IsCapital(c))
        return c;
    return std::nullopt;
}

struct Golden {
    const char* name;
    std::uint32_t seed;
    std::function<Text(Random&)> make;
    const char* line;  // UTF-8
};

void PrintTo(const Golden& golden, std::ostream* out) { *out << golden.name; }

class FixedSeed : public testing::TestWithParam<Golden> {};

// A fixed seed and fixed ticks give fixed lines: these are the lines as they
// must be, drills included.
TEST_P(FixedSeed, GivesTheKnownLine)
{
    // The generator is handed in freshly seeded, so a golden line depends on its seed and on the
    // number and order of draws. One more draw anywhere before a character changes what follows.
    Random random;
    random.SeedRandom(GetParam().seed);
    const Text line = GetParam().make(random);
    EXPECT_EQ(cp1251::ToUtf8(line), GetParam().line);
    ExpectTypableText(line);
}

auto Mixed(KeyboardMaterial material, int level)
{
    // Captured by value, because the function is kept in a test parameter long after this call has
    // returned.
    return [=](Random& random) { return WholeKeyboardLine(random, material, level, nullptr); };
}

INSTANTIATE_TEST_SUITE_P(
    WholeKeyboard, FixedSeed,
    testing::Values(
        Golden{"YoInWordsAtLevel8", 1, Mixed(Yo, 8), "ек л мфн пыл мё пд пжьна жржё ёд"},
        Golden{"CapitalsAtLevel3", 1, Mixed(Capitals, 3), "Ав алваа вы лоыылд доыал Л лолла"},
        Golden{"NumbersAtLevel5", 2, Mixed(Digits, 5), "487 л лфоф 583 вв поджы пыоовл д"},
        Golden{"MarksAtLevel10", 3, Mixed(Marks, 10), "(ик) кп \"ккк\" д е: пыжшкж мв ыгь"},
        Golden{"EverythingAtLevel16", 4, Mixed(Everything, 16), "№ 908: - скёчэс, акпл тф, - ётд."},
        Golden{"EverythingAtLevel1HasNoYoYet", 5, Mixed(Everything, 1), "6-7 А. А? Оао - 86-56 ао аааа оа"},
        Golden{"CapitalsAndMarks", 9, Mixed({.capitals = true, .marks = true}, 12),
               "Ытеьр Гы впщны, тршп \"Пич\" щемен"},
        Golden{"YoDrill", 6, [](Random& r) { return YoDrillLine(r, 8); }, "ё о ё ё р ё ёлёл ёк её ёёыё вёёё"},
        Golden{"CapitalsDrill", 6, [](Random& r) { return CapitalsDrillLine(r); },
               "Афп Р А О Пп Лждж Ыаоп Дрр В Лрл"},
        Golden{"DigitsDrill", 6, [](Random& r) { return DigitsDrillLine(r); }, "1 9 33 6 0 22 3883 7565 001 2922"},
        Golden{"MarksDrill", 6, [](Random& r) { return MarksDrillLine(r, 2); }, "а, в. № 8; 5%: о? а! \"в\" (а) - в"}),
    [](const testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

struct Setting {
    const char* name;
    KeyboardMaterial material;
    int level;
};

void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

class EverySetting : public testing::TestWithParam<Setting> {};

// Over many lines: only the level's letters and what is ticked, placed as
// Russian writes it, every character on a key of the Russian layout.
TEST_P(EverySetting, WritesOnlyTheLevelsLettersAndWhatIsTicked)
{
    const auto [name, material, level] = GetParam();
    // The count of a level includes the space at the front of LevelLetters, so the letters start
    // at 1 and are one fewer than the count.
    const Text levelLetters = LevelLetters.substr(1, static_cast<std::size_t>(LetterCountOfLevel(level) - 1));
    Random random;
    random.SeedRandom(2026);
    // Rules checked line by line would also pass if a ticked kind never turned up, so the
    // sightings are gathered over the 400 lines and compared at the end.
    bool sawYo = false, sawCapital = false, sawDigit = false, sawMark = false;
    for (int i = 0; i < 400; ++i) {
        const Text line = WholeKeyboardLine(random, material, level, nullptr);
        SCOPED_TRACE(cp1251::ToUtf8(line));
        ExpectTypableText(line);
        for (std::size_t at = 0; at < line.size(); ++at) {
            const auto c = static_cast<unsigned char>(line[at]);
            sawYo |= IsYo(c);
            sawCapital |= IsCapital(c);
            sawDigit |= IsDigit(c);
            sawMark |= IsMark(c);
            // ё is left out here because it is not among the level's letters; whether it may
            // appear is settled by the sawYo check after the loop. A capital is looked up by its
            // small letter.
            if ((IsSmallLetter(c) || IsCapital(c)) && !IsYo(c)) {
                EXPECT_NE(levelLetters.find(static_cast<char>(Small(c))), Text::npos) << "letter " << at;
            }
            // A mark goes with what digits bring (№ 5, 5%, 3-5) or with punctuation.
            if (IsMark(c) && !material.marks) {
                // Stops at once if neither marks nor digits are ticked, since then no mark has a
                // reason to be there.
                ASSERT_TRUE(material.digits);
                EXPECT_NE(Text("\xB9%-").find(static_cast<char>(c)), Text::npos) << "mark " << at;
            }
        }
        // A sentence, and so the line, starts with a capital when capitals are ticked.
        if (material.capitals) {
            if (const auto first = WordStart(line, 0)) {
                EXPECT_TRUE(IsCapital(*first));
            }
            // Looks at a sentence end, the space after it and the start of the next token, so the
            // last position worth testing is three from the end. In «А. Оао» the full stop at 1
            // leads to О at 3.
            for (std::size_t at = 0; at + 2 < line.size(); ++at) {
                const bool sentenceEnds = Text(".?!").find(line[at]) != Text::npos && line[at + 1] == ' ';
                // WordStart gives nothing for a number or a dash, so a sentence opening with one
                // of those is not held to a capital.
                if (const auto first = WordStart(line, at + 2); sentenceEnds && first) {
                    EXPECT_TRUE(IsCapital(*first)) << "after «" << line[at] << "» at " << at;
                }
            }
        }
        // No word starts with ь or ъ.
        for (std::size_t at = 0; at < line.size(); ++at)
            if (const auto first = WordStart(line, at); first && (at == 0 || line[at - 1] == ' ')) {
                // 0xFC is ь and 0xFA is ъ; going through Small covers their capitals too.
                EXPECT_NE(Small(*first), 0xFC) << at;
                EXPECT_NE(Small(*first), 0xFA) << at;
            }
        // Marks that close a clause stand right after a word or number and before a space.
        for (std::size_t at = 1; at < line.size(); ++at)
            if (Text(",.?!:;").find(line[at]) != Text::npos) {
                EXPECT_NE(line[at - 1], ' ') << at;
                EXPECT_TRUE(at + 1 == line.size() || line[at + 1] == ' ') << at;
            }
    }
    // Equality works both ways: a ticked kind must show up and an unticked one must not. ё also
    // needs a level that has it.
    EXPECT_EQ(sawYo, material.yo && LevelHasYo(level));
    EXPECT_EQ(sawCapital, material.capitals);
    EXPECT_EQ(sawDigit, material.digits);
    // Digits alone already bring №, % and the hyphen of a range, so marks are seen with either
    // tick.
    EXPECT_EQ(sawMark, material.marks || material.digits);
}

// Levels 6 and 7 sit on either side of the point where ё becomes available.
INSTANTIATE_TEST_SUITE_P(WholeKeyboard, EverySetting,
                         testing::Values(Setting{"YoBeforeTheLevelOfE", Yo, 6}, Setting{"YoFromTheLevelOfE", Yo, 7},
                                         Setting{"Capitals", Capitals, 4}, Setting{"Digits", Digits, 2},
                                         Setting{"Marks", Marks, 9}, Setting{"EverythingAtLevel1", Everything, 1},
                                         Setting{"EverythingAtLevel16", Everything, 16}),
                         [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

TEST(WholeKeyboardLine, BringsAWeakLetterBackMoreOften)
{
    LetterWeights weights{};
    weights.fill(1000);
    weights[2] = 8000;  // в
    auto share = [](const LetterWeights* w) {
        Random random;
        // Both calls start from the same seed, so the difference comes from the weights and not
        // from the luck of the stream.
        random.SeedRandom(11);
        long letters = 0, v = 0;
        for (int i = 0; i < 300; ++i)
            for (char c : WholeKeyboardLine(random, Everything, 8, w)) {
                // The space, digits and marks are left out of the total, so the share is of
                // letters alone; В counts with в.
                letters += IsSmallLetter(static_cast<unsigned char>(c)) || IsCapital(static_cast<unsigned char>(c));
                v += Small(static_cast<unsigned char>(c)) == 0xE2;
            }
        return double(v) / double(letters);
    };
    // By weight alone в would go from 1 in n letters to 8 in n + 7, which is more than threefold
    // once n reaches 5. The bound leaves room for the rules on how words are built.
    EXPECT_GT(share(&weights), 3 * share(nullptr));
}

KeyboardWeights EvenKeys(std::uint32_t weight)
{
    // Gives the keys of every kind the same weight, a neutral start from which a test raises
    // single keys.
    KeyboardWeights keys;
    keys.digits.fill(weight);
    keys.marks.fill(weight);
    keys.yo = weight;
    keys.capitals.fill(weight);
    return keys;
}

// The mark must be in KeyboardMarks: npos would be used as an index.
std::size_t MarkAt(char mark) { return KeyboardMarks.find(mark); }
std::size_t LetterAt(const char* utf8) { return LevelLetters.find(W(utf8)) - 1; }

// A key's chance against its kind, in thousandths of the even mixing's.
TEST(KeyDraws, AKeyComesAsOftenAsItsWeightOverItsKindsMeanAtMostTwice)
{
    LetterWeights letters{};
    letters.fill(1000);
    // Only the ё row is meant to feel this: at level 1 the letters are о and а, with a mean of
    // (2000 + 1000) / 2 = 1500.
    letters[LetterAt("о")] = 2000;
    KeyboardWeights semicolon = EvenKeys(1000);
    semicolon.marks[MarkAt(';')] = 12000;
    KeyboardWeights closing = EvenKeys(1000);
    closing.marks[MarkAt(')')] = 2150;
    KeyboardWeights yo = EvenKeys(1000);
    yo.yo = 1200;
    KeyboardWeights zhe = EvenKeys(1000);
    zhe.capitals[LetterAt("ж")] = 1875;
    // Were Ь counted, its weight would lift the mean so far that Ж fell below 1000 instead of
    // reaching 1772.
    zhe.capitals[LetterAt("ь")] = 100000;  // no word starts with Ь: not of the capitals' kind
    // The factor is 1000 times weight over mean, capped at 2000. Twelve marks with ; at 12000 have
    // a mean of 23000 / 12, about 1917: ; would get 6261 and is capped, the comma gets 522. With )
    // at 2150 the mean is about 1096, so the pair gets 1962. ё at 1200 against 1500 gives 800.
    // Fifteen capitals with Ж at 1875 have a mean of about 1058, hence 1772 and 945.
    const struct {
        const char* what;
        std::optional<KeyboardWeights> keys;
        int level;
        char key;
        std::uint32_t factor;
    } rows[] = {
        {"no weights", std::nullopt, 8, ';', 1000},
        {"every key alike", EvenKeys(7000), 8, '7', 1000},
        {"a heavy mark, held to twice", semicolon, 8, ';', 2000},
        {"the other marks a little less", semicolon, 8, ',', 522},
        {"a bracket as often as the heavier of the pair", closing, 8, '(', 1962},
        {"ё against the level's letters", yo, 1, '\xB8', 800},
        {"a capital against the level's capitals", zhe, 8, '\xC6', 1772},
        {"the other capitals a little less", zhe, 8, '\xC0', 945},
        {"a capital beyond the level", zhe, 3, '\xC6', 1000},
        {"a key of no kind", semicolon, 8, 'x', 1000},
    };
    for (const auto& row : rows) {
        Random random;
        // An empty optional becomes a null pointer, which stands for even mixing.
        const KeyDraws draws(random, row.keys ? &*row.keys : nullptr, &letters, row.level);
        EXPECT_EQ(draws.Factor(row.key), row.factor) << row.what;
    }
}

// Evenly weighted keys draw as the even mixing does, draw for draw (ё,
// weighed against the letters, is left out).
TEST(WholeKeyboardLine, KeysWeighingAlikeGiveTheSameLinesAsNoWeights)
{
    constexpr KeyboardMaterial AllButYo{.capitals = true, .digits = true, .marks = true};
    LetterWeights letters{};
    // Uneven letter weights, from 1000 to 3000 in steps of 500, make sure the key weights leave
    // the letters' own weighting alone.
    for (std::size_t i = 0; i < letters.size(); ++i)
        letters[i] = static_cast<std::uint32_t>(1000 + 500 * (i % 5));
    const KeyboardWeights alike = EvenKeys(6000);
    for (const int level : {1, 8, 16}) {
        Random plain, weighed;
        plain.SeedRandom(21);
        weighed.SeedRandom(21);
        // Both streams run on through 200 lines, so a single extra draw on one side would show in
        // the lines that follow, even if its own line came out equal.
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(WholeKeyboardLine(plain, AllButYo, level, &letters),
                      WholeKeyboardLine(weighed, AllButYo, level, &letters, &alike))
                << "level " << level << ", line " << i;
    }
}

// A key the learner misses comes back more often, among its own kind: over
// the same lines of a fixed seed, as often as with no weights times at least
// `atLeast` (and at most `atMost` where the chance is held to twice).
struct WeakKey {
    const char* name;
    KeyboardMaterial material;
    int level;
    std::function<void(KeyboardWeights&)> miss;
    unsigned char key;     // counted in the lines
    unsigned char kindOf;  // another key of its kind, which comes up less
    double atLeast, atMost;
};

void PrintTo(const WeakKey& row, std::ostream* out) { *out << row.name; }

class MissedKey : public testing::TestWithParam<WeakKey> {};

TEST_P(MissedKey, ComesUpMoreOftenThanWithoutWeights)
{
    const WeakKey& row = GetParam();
    LetterWeights letters{};
    letters.fill(1000);
    KeyboardWeights keys = EvenKeys(1000);
    // Each row raises its one key on top of even weights, so a shift in the counts can be put down
    // to that key.
    row.miss(keys);
    const auto counts = [&](const KeyboardWeights* weights) {
        // Seeded afresh inside the lambda, so the runs with and without weights start from the
        // same stream.
        Random random;
        random.SeedRandom(2026);
        std::pair<long, long> count{};
        for (int i = 0; i < 1000; ++i) {
            const Text line = WholeKeyboardLine(random, row.material, row.level, &letters, weights);
            ExpectTypableText(line);
            count.first += std::count(line.begin(), line.end(), static_cast<char>(row.key));
            count.second += std::count(line.begin(), line.end(), static_cast<char>(row.kindOf));
        }
        return count;
    };
    const auto [even, evenOther] = counts(nullptr);
    const auto [weighed, weighedOther] = counts(&keys);
    // With a handful of occurrences the ratio below would be mostly chance, so the test stops
    // here.
    ASSERT_GT(even, 50) << "enough to compare";
    EXPECT_GE(double(weighed), row.atLeast * double(even)) << weighed << " against " << even;
    EXPECT_LE(double(weighed), row.atMost * double(even)) << weighed << " against " << even;
    EXPECT_GT(weighed, weighedOther) << "more often than a key of its kind not missed";
    // Weights move draws about within a kind and add none, so a key not missed has to become
    // rarer.
    EXPECT_LT(weighedOther, evenOther) << "the key's kind makes room for it";
}

// A digit at 11000 among nine at 1000 goes by weight from 1 in 10 to 11 in 20, 5.5 times, so 4 is
// a floor with some room and 100 hardly a limit. The rows from 1.5 to 2.6 bracket a chance held to
// twice. 0xB9 is №, 0xB8 ё, 0xE5 е, 0xD0 Р and 0xCF П.
INSTANTIATE_TEST_SUITE_P(
    WholeKeyboard, MissedKey,
    testing::Values(
        WeakKey{"AMissed7AmongTheNumbers", Digits, 5, [](KeyboardWeights& k) { k.digits[7] = 11000; }, '7', '3', 4,
                100},
        WeakKey{"AMissedSemicolonAmongTheMarksAfterWords", Marks, 8,
                [](KeyboardWeights& k) { k.marks[MarkAt(';')] = 11000; }, ';', ',', 4, 100},
        WeakKey{"AMissedNumberSignAtMostTwiceAsOften", Digits, 5,
                [](KeyboardWeights& k) { k.marks[MarkAt('\xB9')] = 11000; }, 0xB9, '%', 1.5, 2.6},
        WeakKey{"AMissedDashAtMostTwiceAsOften", Marks, 8, [](KeyboardWeights& k) { k.marks[MarkAt('-')] = 11000; },
                '-', '(', 1.5, 2.6},
        WeakKey{"AMissedClosingBracketBringsThePair", Marks, 8,
                [](KeyboardWeights& k) { k.marks[MarkAt(')')] = 11000; }, '(', '"', 1.5, 2.6},
        WeakKey{"AMissedYoInMoreWords", Yo, 8, [](KeyboardWeights& k) { k.yo = 11000; }, 0xB8, 0xE5, 1.5, 2.6},
        WeakKey{"AMissedCapitalWithinSentences", Capitals, 8,
                [](KeyboardWeights& k) { k.capitals[LetterAt("р")] = 11000; }, 0xD0, 0xCF, 1.2, 2.4}),
    [](const testing::TestParamInfo<WeakKey>& info) { return std::string(info.param.name); });

struct Request {
    int level;
    bool newLettersDrill;
};

// The source's lines for the requests, with a fresh generator seeded alike.
std::vector<Text> Lines(KeyboardMaterial material, KeyboardMaterial drills, const std::vector<Request>& requests)
{
    Random random;
    random.SeedRandom(3);
    // The letter generator and the whole keyboard lines share one Random, so the order of requests
    // decides what each line is drawn from.
    LineGenerator letters(random, {});
    WholeKeyboardSource source(letters, material, drills);
    std::vector<Text> lines;
    for (const Request& r : requests)
        lines.push_back(source.NextLine({r.level, r.newLettersDrill, nullptr}).value());
    return lines;
}

TEST(WholeKeyboardSource, DrillsWhatIsNewlyTickedFirstThenTheLevelsNewLetters)
{
    // The ticked drills come first, even though the first request asks for new letters. That drill
    // is put off, not lost: it arrives third, on a request that did not ask for it.
    const std::vector<Text> lines = Lines(Everything, {.capitals = true, .marks = true}, {{8, true}, {8, false}, {8, false}, {8, false}});
    // The expected lines are made from one stream in the order the source must use. Swapping two
    // of these checks would change the draws behind both.
    Random random;
    random.SeedRandom(3);
    EXPECT_EQ(lines[0], CapitalsDrillLine(random));
    EXPECT_EQ(lines[1], MarksDrillLine(random, 8));
    // The drill of the level's new letters, as without the whole keyboard.
    LineGenerator letters(random, {});
    EXPECT_EQ(lines[2], letters.MakePracticeLine(LetterCountOfLevel(8), true, false));
    EXPECT_EQ(lines[3], WholeKeyboardLine(random, Everything, 8, nullptr));
}

TEST(WholeKeyboardSource, GivesTheDescribedDrillOfNewLettersAndMixesTheRest)
{
    // With nothing newly ticked, the first request gets its letter drill straight away.
    const std::vector<Text> lines = Lines(Digits, {}, {{5, true}, {5, false}, {1, false}});
    Random random;
    random.SeedRandom(3);
    LineGenerator letters(random, {});
    EXPECT_EQ(lines[0], letters.MakePracticeLine(LetterCountOfLevel(5), true, false));
    EXPECT_EQ(lines[1], WholeKeyboardLine(random, Digits, 5, nullptr));
    // At level 1 too a line not asked for as a drill holds what is ticked.
    EXPECT_EQ(lines[2], WholeKeyboardLine(random, Digits, 1, nullptr));
}

TEST(LevelHasYo, FromTheLevelThatTeachesE)
{
    // 6 and 7 are the boundary itself; 1 and 16 are the far ends.
    EXPECT_FALSE(LevelHasYo(1));
    EXPECT_FALSE(LevelHasYo(6));
    EXPECT_TRUE(LevelHasYo(7));
    EXPECT_TRUE(LevelHasYo(16));
}

}  // namespace
