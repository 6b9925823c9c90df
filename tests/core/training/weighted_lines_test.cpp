/*
 * Checks how weights per letter change the random practice lines: a heavier letter is drawn in
 * proportion, weight 0 removes it, and spaces keep their share. The generator draws from the
 * Random it was built on, so a test reseeds that object to replay a line. DrillWeakLetters
 * switches the weighting on and MixEvenly switches it off again; the tests compare known lines,
 * measured shares, or two generators seeded alike.
 */
#include "core/training/line_generator.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace {

LetterWeights Even() {
    LetterWeights weights{};
    weights.fill(1000);
    return weights;
}

LetterWeights With(std::initializer_list<std::pair<const char*, std::uint32_t>> changes)
{
    LetterWeights weights = Even();
    // A letter's weight sits one place before its position in LevelLetters, whose first character
    // is the space and has no weight. The letter must be in LevelLetters, since a failed find
    // would index far outside the array.
    for (const auto& [letter, weight] : changes)
        weights[LevelLetters.find(W(letter)) - 1] = weight;
    return weights;
}

// Share of each character among `lines` mixed lines at a level.
std::map<char, double> Shares(LineGenerator& generator, int letterCount, int lines)
{
    std::map<char, double> shares;
    // Lines are 32 characters long, so the shares of one call add up to 1.
    for (int i = 0; i < lines; ++i)
        for (char c : generator.MakePracticeLine(letterCount, false, false))
            shares[c] += 1.0 / (32.0 * lines);
    return shares;
}

}  // namespace

TEST(WeightedLines, AreFixedByTheSeedAndTheWeights)
{
    const LetterWeights weights = With({{"в", 20000}, {"л", 0}, {"о", 4000}});
    Random random;
    LineGenerator generator(random, {});
    generator.DrillWeakLetters(weights);
    // Seeded after the weights are set, so nothing drawn earlier can shift the line. The second
    // line goes on from where the first left the stream.
    random.SeedRandom(1);
    EXPECT_EQ(generator.MakePracticeLine(5, false, false), W("вовв о  о о  в  во вва     о вво"));
    EXPECT_EQ(generator.MakePracticeLine(3, false, false), W("ооооо о о  о  ооо а  оооо оа  оо"));
    // Back to the even mixing, the known line of the seed again.
    generator.MixEvenly();
    random.SeedRandom(1);
    EXPECT_EQ(generator.MakePracticeLine(5, false, false), W("лало алааа   в вва  а о овлл о а"));
}

TEST(WeightedLines, DrawLettersByWeightAndKeepTheSpacesShareAndTheWords)
{
    Random random;
    LineGenerator generator(random, {});
    random.SeedRandom(2026);
    const int lines = 4000;
    const int level4 = LetterCountOfLevel(4);
    const auto even = Shares(generator, level4, lines);

    // If ш leaked in, its million would crowd out nearly everything else.
    generator.DrillWeakLetters(With({{"ж", 8000}, {"д", 0}, {"ш", 1000000}}));  // ш is not learnt yet at level 4
    const auto weighted = Shares(generator, level4, lines);

    EXPECT_NEAR(weighted.at(' '), even.at(' '), 0.005) << "the space keeps its share";
    // ж weighs 8 of the 14 the drawn letters weigh, a letter of the rest 1.
    const double letters = 1 - weighted.at(' ');
    EXPECT_NEAR(weighted.at(W("ж")[0]) / letters, 8.0 / 14, 0.01);
    EXPECT_NEAR(weighted.at(W("а")[0]) / letters, 1.0 / 14, 0.01);
    EXPECT_FALSE(weighted.count(W("д")[0])) << "weight 0 is never drawn";
    EXPECT_FALSE(weighted.count(W("ш")[0])) << "only the level's letters are drawn";
    // The space and seven letters: the level's eight without д.
    EXPECT_EQ(weighted.size(), 8u);

    for (int i = 0; i < 200; ++i) {
        const Text line = generator.MakePracticeLine(level4, false, false);
        ASSERT_EQ(line.size(), 32u);
        std::size_t run = 0;
        for (char c : line) {
            run = c == ' ' ? 0 : run + 1;
            ASSERT_LE(run, 6u) << cp1251::ToUtf8(line);
        }
    }
}

TEST(WeightedLines, AtLevelOneEveryLineButTheDrillIsWeightedAndASpaceInThree)
{
    Random random;
    LineGenerator generator(random, {});
    random.SeedRandom(3);
    generator.DrillWeakLetters(With({{"о", 3000}}));
    const auto shares = Shares(generator, 3, 3000);
    EXPECT_NEAR(shares.at(' '), 1.0 / 3, 0.01);
    // The three characters are the space, о and а, so letters take 2/3, and о weighs 3 of their 4:
    // a share of 0.5.
    EXPECT_NEAR(shares.at(W("о")[0]), 2.0 / 3 * 3 / 4, 0.01);
}

TEST(WeightedLines, LeaveTheDrillAndTheFrequentSequencesAsTheyAre)
{
    const std::vector<Text> sequences = {W("ст"), W("про"), W("ени")};
    const struct {
        const char* what;
        int letterCount;
        bool drill;
        bool frequent;
    } cases[] = {
        {"the drill of a level's new letters", LetterCountOfLevel(6), true, false},
        {"the first line at level 1", 3, true, false},
        {"frequent sequences win over the weak letters", LetterCountOfLevel(6), false, true},
        {"frequent sequences at level 1", 3, false, true},
    };
    for (const auto& c : cases) {
        // One Random per generator, so neither moves the other's stream and the lines can be
        // compared draw for draw.
        Random plain, drilled;
        LineGenerator even(plain, sequences), weighted(drilled, sequences);
        weighted.DrillWeakLetters(With({{"к", 50000}, {"ж", 0}}));
        for (std::uint32_t seed : {1u, 77u, 4000000000u}) {
            plain.SeedRandom(seed);
            drilled.SeedRandom(seed);
            EXPECT_EQ(weighted.MakePracticeLine(c.letterCount, c.drill, c.frequent),
                      even.MakePracticeLine(c.letterCount, c.drill, c.frequent))
                << c.what << ", seed " << seed;
        }
    }
}

TEST(WeightedLines, RefuseWeightsTooHeavyToDrawFrom)
{
    Random random;
    LineGenerator generator(random, {});
    LetterWeights heavy{};
    // Thirty-two such weights add up to 2147483648, one more than 0x7FFFFFFF, though a single one
    // fits easily.
    heavy.fill(0x7FFFFFFFu / 32 + 1);
    EXPECT_THROW(generator.DrillWeakLetters(heavy), std::invalid_argument);
    // A refused set leaves the generator mixing evenly.
    EXPECT_FALSE(generator.DrillsWeakLetters());
}
