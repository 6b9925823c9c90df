#include "core/adaptive/letter_weights.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace {

unsigned char L(const char* utf8) { return static_cast<unsigned char>(W(utf8).at(0)); }

std::uint32_t WeightOf(const LetterWeights& weights, const char* utf8)
{
    return weights[LevelLetters.find(W(utf8)) - 1];
}

}  // namespace

TEST(WeightsFromTallies, GrowWithMissesAndSlownessAndTreatTheUnknownAsWeak)
{
    // The typical time is the middle of the known letters' medians: 300 ms.
    const std::vector<LetterTally> history = {
        {L("а"), 100, 0, 300},    // never missed, typical time
        {L("р"), 100, 0, 300},
        {L("к"), 100, 0, 300},
        {L("о"), 100, 10, 300},   // missed one time in ten
        {L("в"), 100, 0, 600},    // twice as slow as typical
        {L("л"), 5, 0, 300},      // too few judgements to tell
        {L("д"), 100, 100, -1},   // missed every time, so never pressed right
        {L("ф"), 100, 0, 5000},   // very slow: counts as four times typical
        {L("ж"), 40, 4, 900},     // missed and slow
        {' ', 500, 50, 200},      // the space and characters of no level are not letters
        {'~', 10, 10, 100},
    };
    const std::optional<LetterWeights> weights = WeightsFromTallies(history);
    ASSERT_TRUE(weights);
    const std::pair<const char*, std::uint32_t> expected[] = {
        {"а", 1000}, {"о", 3000}, {"в", 3000}, {"л", 6000}, {"д", 21000}, {"ф", 7000}, {"ж", 7000},
        {"ы", 6000},  // never asked
        {"ъ", 6000},
    };
    for (const auto& [letter, weight] : expected)
        EXPECT_EQ(WeightOf(*weights, letter), weight) << letter;
    for (std::uint32_t weight : *weights)
        EXPECT_GT(weight, 0u);
}

TEST(WeightsFromTallies, AHistoryOfNoLetterGivesTheEvenMixing)
{
    EXPECT_FALSE(WeightsFromTallies({}));
    EXPECT_FALSE(WeightsFromTallies({{' ', 300, 3, 150}, {L("а"), 0, 0, -1}}));
}

TEST(WeightsFromTallies, LettersNotKnownYetSetNoTypicalTime)
{
    // Only unknown letters have times: slowness cannot be judged, misses still count.
    const auto weights = WeightsFromTallies({{L("а"), 10, 0, 900}, {L("о"), 10, 10, 200}});
    ASSERT_TRUE(weights);
    EXPECT_EQ(WeightOf(*weights, "а"), 6000u);
    EXPECT_EQ(WeightOf(*weights, "о"), 21000u);
}

TEST(DrilledLettersCaption, NamesTheLevelsClearlyHeavierLettersHeaviestFirst)
{
    LetterWeights even{};
    even.fill(1000);
    LetterWeights one = even;
    one[LevelLetters.find(W("ж")) - 1] = 21000;
    one[LevelLetters.find(W("ш")) - 1] = 30000;  // not learnt yet at level 4
    LetterWeights many = even;
    for (const auto& [letter, weight] : {std::pair{"а", 3000}, {"о", 1400}, {"щ", 9000}, {"ч", 3000}, {"ш", 5000},
                                         {"ц", 3000}, {"ы", 3000}, {"ъ", 2000}})
        many[LevelLetters.find(W(letter)) - 1] = static_cast<std::uint32_t>(weight);

    const struct {
        const char* what;
        std::optional<LetterWeights> weights;
        int level;
        const char* caption;
    } cases[] = {
        {"no history", std::nullopt, 4, "Трудные буквы: нет"},
        {"every letter alike", even, 16, "Трудные буквы: нет"},
        {"nothing weighs anything", LetterWeights{}, 16, "Трудные буквы: нет"},
        {"one letter missed", one, 4, "Трудные буквы: ж"},
        {"a heavy letter beyond the level", one, 10, "Трудные буквы: ш ж"},
        {"the five heaviest, ties in teaching order", many, 16, "Трудные буквы: щ ш а ы ц"},
        {"a little heavier is not named", many, 1, "Трудные буквы: а"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp1251::ToUtf8(DrilledLettersCaption(c.weights, LetterCountOfLevel(c.level))), c.caption) << c.what;
}

TEST(HeavierLetters, AreTheAskedLettersThatWeighMoreHeaviestFirst)
{
    // "letter times" pairs, times to a tenth.
    const auto listed = [](const std::vector<LetterTally>& tallies) {
        std::string out;
        for (const HeavierLetter& heavier : HeavierLetters(tallies)) {
            char times[16];
            std::snprintf(times, sizeof times, "%.1f", heavier.times);
            out += (out.empty() ? "" : " ") + cp1251::ToUtf8(Text(1, static_cast<char>(heavier.letter))) + times;
        }
        return out;
    };
    const struct {
        const char* what;
        std::vector<LetterTally> tallies;
        const char* heavier;
    } cases[] = {
        {"no history", {}, ""},
        {"nothing missed, all at one pace", {{L("а"), 100, 0, 300}, {L("о"), 100, 0, 300}}, ""},
        {"missed, slow and not known yet",
         {{L("а"), 100, 0, 300}, {L("о"), 100, 0, 300}, {L("в"), 100, 5, 300}, {L("ш"), 100, 0, 450},
          {L("щ"), 3, 0, 300}, {L("ж"), 100, 100, -1}},
         "ж21.0 щ6.0 в2.0 ш2.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.tallies), c.heavier) << c.what;

    std::vector<LetterTally> many;
    for (char letter : LevelLetters.substr(1))
        many.push_back({static_cast<unsigned char>(letter), 100, 50, -1});
    EXPECT_EQ(HeavierLetters(many).size(), 10u) << "ten letters at most";
}

TEST(WeightsForTraining, AnUnreadableOrMissingHistoryGivesTheEvenMixing)
{
    const Text user = W("Маша");
    EXPECT_FALSE(WeightsForTraining(nullptr, user));
    EXPECT_FALSE(WeightsForTraining([](const Text&) -> std::vector<LetterTally> { throw std::runtime_error("locked"); },
                                    user));
    Text asked;
    const auto weights = WeightsForTraining(
        [&](const Text& who) {
            asked = who;
            return std::vector<LetterTally>{{L("о"), 50, 25, 400}};
        },
        user);
    EXPECT_EQ(asked, user);
    ASSERT_TRUE(weights);
    EXPECT_EQ(WeightOf(*weights, "о"), 11000u);
}

// The rest of the keyboard by the same rule: each key against the others of
// its kind, so that a digit slow beside the letters but not beside the other
// digits is not drilled for it.
TEST(KeyboardWeightsFromTallies, WeighEachKeyAgainstItsKind)
{
    const std::vector<LetterTally> history = {
        {L("а"), 100, 0, 200}, {L("о"), 100, 0, 200},  // the letters' typical time: 200 ms
        {'3', 100, 0, 400},    {'4', 100, 0, 400},   {'6', 100, 0, 400},  // the digits' typical time: 400 ms
        {'7', 100, 10, 400},   // missed one time in ten
        {'5', 100, 0, 800},    // twice as slow as the other digits
        {'9', 5, 0, 400},      // too few judgements to tell
        {',', 100, 50, 300},   // missed every other time
        {'(', 100, 0, 300},
        {L("ё"), 100, 0, 400},  // twice as slow as the letters
        {L("Р"), 100, 25, 500}, {L("А"), 100, 0, 500},
    };
    const std::optional<KeyboardWeights> weights = KeyboardWeightsFromTallies(history);
    ASSERT_TRUE(weights);
    const auto mark = [&](char m) { return weights->marks[KeyboardMarks.find(m)]; };
    const auto capital = [&](const char* letter) { return weights->capitals[LevelLetters.find(W(letter)) - 1]; };
    const struct {
        const char* key;
        std::uint32_t weight, expected;
    } rows[] = {
        {"3 never missed, at the digits' pace", weights->digits[3], 1000},
        {"7 missed one time in ten", weights->digits[7], 3000},
        {"5 twice as slow as the digits", weights->digits[5], 3000},
        {"9 asked five times: not known yet", weights->digits[9], 6000},
        {"0 never asked", weights->digits[0], 6000},
        {", missed every other time", mark(','), 11000},
        {"( never missed", mark('('), 1000},
        {"№ never asked", mark('\xB9'), 6000},
        {"ё twice as slow as the letters", weights->yo, 3000},
        {"Р missed one time in four", capital("р"), 6000},
        {"А never missed", capital("а"), 1000},
        {"Ъ never asked", capital("ъ"), 6000},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.weight, row.expected) << row.key;
}

TEST(KeyboardWeightsFromTallies, NothingKnownGivesTheEvenMixing)
{
    EXPECT_FALSE(KeyboardWeightsFromTallies({}));
    EXPECT_FALSE(KeyboardWeightsFromTallies({{' ', 300, 3, 150}, {'~', 10, 1, 150}}));
    // Letters known and none of the rest yet: every key of it is new, and weighs so.
    const auto lettersOnly = KeyboardWeightsFromTallies({{L("а"), 100, 0, 200}});
    ASSERT_TRUE(lettersOnly);
    EXPECT_EQ(lettersOnly->digits[1], 6000u);
    EXPECT_EQ(lettersOnly->yo, 6000u);
}
