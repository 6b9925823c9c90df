/*
 * Checks the random sequence, the practice lines drawn from it and the list of sequences that can
 * feed those lines. A generator draws from the Random it was given, so seeding that object, even
 * after the generator was built, fixes the lines that follow. Expected lines are therefore either
 * exact for a known seed or checked by rule over many draws. The later tests read the list from
 * disk and compare its storage with a plain vector.
 */
#include "core/text/app_error.h"
#include "core/training/line_generator.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

TEST(Random, FollowsItsSequenceFromTheSeed)
{
    Random random;
    random.SeedRandom(1);
    // Seeding with 1 does not leave 1 as the state: it has already been stepped, and the three
    // draws below depend on that start.
    EXPECT_EQ(random.State(), 22695478u);
    EXPECT_EQ(random.NextRandom(), 1410184549);
    EXPECT_EQ(random.NextRandom(), 672584604);
    EXPECT_EQ(random.NextRandom(), 1915668986);
}

TEST(Random, BelowZeroDrawsNothing)
{
    Random random;
    random.SeedRandom(7);
    const auto before = random.State();
    // A range of zero must give 0 without a draw. If it moved the state, later draws would shift
    // and lines expected for a seed would change.
    EXPECT_EQ(random.RandomBelow(0), 0);
    EXPECT_EQ(random.State(), before);
    EXPECT_LT(random.RandomBelow(3), 3);
    EXPECT_NE(random.State(), before);
}

TEST(LevelLetters, IsASpaceAndTheThirtyTwoLettersInTeachingOrder)
{
    // The order matters as much as the set: a level takes a prefix, so 3 characters give " ао" and
    // 5 give " аовл", and the last two of the prefix are its new letters.
    EXPECT_EQ(LevelLetters, W(" аовлыдфжпркгенмьитушсцщчйзябюхэъ"));
    EXPECT_EQ(LevelLetters.size(), 33u);
}

TEST(MakePracticeLine, GivesTheKnownLinesAfterSeedOne)
{
    Random random;
    LineGenerator generator(random, {});
    random.SeedRandom(1);
    EXPECT_EQ(generator.MakePracticeLine(5, false, false), W("лало алааа   в вва  а о овлл о а"));
    random.SeedRandom(1);
    EXPECT_EQ(generator.MakePracticeLine(3, false, false), W("а оа  о   аоаоо ааа оааоаа  оооа"));
}

TEST(MakePracticeLine, DrillsOnlyTheLevelsNewLettersAndTheSpace)
{
    Random random;
    random.SeedRandom(42);
    LineGenerator generator(random, {});
    const std::pair<int, const char*> levels[] = {{3, " ао"}, {11, " пр"}, {33, " эъ"}};
    for (const auto& [letterCount, pool] : levels) {
        for (int i = 0; i < 20; ++i) {
            const Text line = generator.MakePracticeLine(letterCount, true, false);
            ASSERT_EQ(line.size(), 32u);
            EXPECT_EQ(line.find_first_not_of(W(pool)), Text::npos) << cp1251::ToUtf8(line);
        }
    }
    // At level 1 even a line not asked for as a drill is one.
    const Text line = generator.MakePracticeLine(3, false, false);
    EXPECT_EQ(line.find_first_not_of(W(" ао")), Text::npos);
}

TEST(MakePracticeLine, MixesWordsOfAtMostSixLettersFromTheLevelsLetters)
{
    Random random;
    random.SeedRandom(2026);
    LineGenerator generator(random, {});
    std::set<char> seen;
    for (int i = 0; i < 300; ++i) {
        const Text line = generator.MakePracticeLine(33, false, false);
        ASSERT_EQ(line.size(), 32u);
        std::size_t run = 0;
        for (char c : line) {
            run = c == ' ' ? 0 : run + 1;
            EXPECT_LE(run, 6u) << cp1251::ToUtf8(line);
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 33u) << "level 16 draws from every letter";
    const Text level2 = generator.MakePracticeLine(5, false, false);
    EXPECT_EQ(level2.find_first_not_of(W(" аовл")), Text::npos);
}

TEST(MakePracticeLine, FillsFrequentSequencesToThirtyTwoCharacters)
{
    Random random;
    random.SeedRandom(5);
    {
        LineGenerator generator(random, {W("абвгдеёжзийклмнопрстуфхцчшщъыьэюя0123456")});
        EXPECT_EQ(generator.MakePracticeLine(3, true, true), W("абвгдеёжзийклмнопрстуфхцчшщъыьэю"));
    }
    {
        // "ст" and its space make 3 characters; ten of them reach 30, where filling stops, and two
        // more spaces pad the line to 32.
        LineGenerator generator(random, {W("ст")});
        EXPECT_EQ(generator.MakePracticeLine(3, true, true), W("ст ст ст ст ст ст ст ст ст ст   "));
    }
    {
        LineGenerator generator(random, {""});
        EXPECT_EQ(generator.MakePracticeLine(3, true, true), Text(32, ' '))
            << "an empty entry gives only its separating space";
    }
}

TEST(MakePracticeLine, ReportsAnEmptySequenceListInsteadOfReadingPastIt)
{
    Random random;
    LineGenerator generator(random, {});
    try {
        generator.MakePracticeLine(5, false, true);
        FAIL() << "no line can be made from no sequences";
    } catch (const AppError& error) {
        EXPECT_EQ(error.Message(), "List index out of bounds (0)");
    }
}

TEST(LoadSequenceList, ReadsEveryLineOrFailsWithTheFileName)
{
    WorkingDirectory dir;
    // After то comes a line end and then a blank line, which must stay in the list as the empty
    // fourth entry.
    dir.Write("Default.txt", W("ст\r\nно\rто\n\r\nна"));
    EXPECT_EQ(LoadSequenceList("Default.txt"), (std::vector<Text>{W("ст"), W("но"), W("то"), "", W("на")}));
    ASSERT_EQ(mkfifo("Fifo.txt", 0644), 0);
    alarm(5);  // a FIFO without a writer must not block the open
    for (const char* name : {"Missing.txt", "Fifo.txt"}) {
        try {
            LoadSequenceList(name);
            ADD_FAILURE() << name;
        } catch (const AppError& error) {
            EXPECT_EQ(error.Message(), std::string("Cannot open file ") + name);
        }
    }
    // Cancels the pending alarm, whose signal would otherwise end the whole test process during a
    // later test.
    alarm(0);
}

TEST(SequenceList, HoldsWhatSplitLinesGivesForEveryKindOfContent)
{
    // Entries of every length up to past one byte's reach, over many blocks,
    // ended by every kind of line end.
    std::string mixed;
    const char* ends[] = {"\r\n", "\r", "\n", "\n\r"};
    // 37 and 301 share no factor, so the first 301 rounds give each length from 0 to 300 once; i =
    // 9 gives 333 % 301 = 32.
    for (int i = 0; i < 700; ++i)
        mixed += std::string(static_cast<std::size_t>(i * 37 % 301), static_cast<char>('a' + i % 26)) + ends[i % 4];
    // The explicit length 6 keeps the NUL inside the string, which would otherwise stop at "ab".
    // The entry of 70000 characters is longer than 16 bits can count.
    const std::string contents[] = {
        "", "\r\n", "one", "a\n\n\nb\n", std::string(100, '\n'), std::string("ab\0cd\n", 6),
        std::string(70000, 'x') + "\r\ny", mixed, mixed + "tail",
    };
    WorkingDirectory dir;
    for (const std::string& content : contents) {
        const std::vector<Text> expected = SplitLines(content);
        EXPECT_TRUE(SequenceList::FromContent(content) == expected) << content.size() << " bytes";
        dir.Write("Default.txt", content);
        const SequenceList loaded = LoadSequenceList("Default.txt");
        // Stops on a wrong count, so that the loop below cannot index past the end of the loaded
        // list.
        ASSERT_EQ(loaded.size(), expected.size()) << content.size() << " bytes";
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(loaded[i], expected[i]) << "entry " << i << " of " << content.size() << " bytes";
        EXPECT_TRUE(SequenceList(expected) == expected);
        const SequenceList copy = loaded;
        EXPECT_TRUE(copy == expected);
    }
}

TEST(MakePracticeLine, CutsLongSequencesAsIfTheyHadBeenCopiedWhole)
{
    std::vector<Text> sequences;
    for (std::size_t length : {0u, 1u, 2u, 5u, 29u, 30u, 31u, 32u, 33u, 50u})
        sequences.push_back(Text(length, static_cast<char>('a' + sequences.size())));
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Random random;
        random.SeedRandom(seed);
        LineGenerator generator(random, sequences);
        const Text line = generator.MakePracticeLine(3, false, true);

        Random again;
        again.SeedRandom(seed);
        Text whole;
        // Builds the line the plain way, one draw per entry. A 29-letter entry makes 30 with its
        // space and gets two spaces of padding; a 50-letter one makes 51 and is cut to 32. The
        // draws must match the generator's in number and range, or the two equally seeded Randoms
        // would part.
        while (whole.size() < 30)
            whole += sequences[static_cast<std::size_t>(again.RandomBelow(10))] + ' ';
        whole.resize(32, ' ');
        ASSERT_EQ(line, whole) << "seed " << seed;
    }
}
