/*
 * Checks how a speed test gets into the training history and back out. TestKind and TestTotals
 * turn a test into the kind and totals of an ordinary training record, the store keeps it, and
 * StoredTests picks one user's tests out of everything stored, ready for SummariseTests. The first
 * test goes the whole way through a file on disk, the second looks at the conversion alone.
 */
#include "core/speed_test/test_history.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace speed_test;

namespace {

// Builds a record whose start and end are the same text and which carries one fixed key. Rows
// therefore differ only in user, time, kind and totals, the things that StoredTests may select or
// copy.
history::TrainingRecord Row(const char* user, const char* startedAt, history::TrainingKind kind, TrainingTotals totals)
{
    history::TrainingRecord training;
    training.user = W(user);
    training.startedAt = startedAt;
    training.endedAt = startedAt;
    training.seconds = totals.elapsedSeconds;
    training.typed = totals.typedCount;
    training.errors = totals.errorCount;
    training.kind = kind;
    training.keys.push_back({'a', 'a', 0, true});
    return training;
}

TEST(StoredTestsTest, ReadsTheUsersTestsInTheOrderTheyWereTaken)
{
    // Set up before the store, as the history is opened by its bare file name and has to land in
    // the test's own directory.
    WorkingDirectory dir;
    {
        // The inner block ends the writing store's life before the same file is opened for
        // reading, so the checks below see what reached the disk.
        history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Write);
        const auto words = TestKind(60, Material::Words, std::nullopt);
        // 07:00 UTC, taken before the next row whose local time reads earlier.
        store.Add(Row("Тюлимон", "2026-12-22T10:00:00+03:00", TestKind(180, Material::Text, 7),
                      TestTotals(ScoreTest(180, {301, 2, 0}))));
        store.Add(Row("Тюлимон", "2026-12-22T08:00:00+00:00", words, TestTotals(ScoreTest(60, {250, 10, 4}))));
        // From here on come the rows that must be skipped: an ordinary training, a test by another
        // user, and a test whose length was never recorded and so has no speed.
        store.Add(Row("Тюлимон", "2026-12-21T08:00:00+00:00", history::TrainingKind{}, {120, 300, 3}));
        store.Add(Row("Аня", "2026-12-20T08:00:00+00:00", words, {60, 100, 0}));
        history::TrainingKind noLength = words;
        noLength.testSeconds.reset();
        store.Add(Row("Тюлимон", "2026-12-19T08:00:00+00:00", noLength, {60, 100, 0}));
    }
    const history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
    const auto tests = StoredTests(store, W("Тюлимон"));
    // ASSERT and not EXPECT, because the next lines index into the result.
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[0].startedAt, "2026-12-22T10:00:00+03:00");
    EXPECT_EQ(tests[0].seconds, 180);
    EXPECT_EQ(tests[0].characters, 301);
    EXPECT_EQ(tests[0].errors, 2);
    EXPECT_EQ(tests[1].seconds, 60);
    // The nets are 93 and (250 - 100) * 60 / 60 = 150, so best and last are both 150 and the mean
    // 121.5 is truncated to 121.
    EXPECT_EQ(SummariseTests(tests), (EarlierTests{2, 150, 150, 121}));
}

TEST(TestKindTest, NamesTheTestItsLengthAndItsMaterial)
{
    // A text id is passed although the material is words; it must be dropped, so that a test on
    // words never points to a text.
    const auto words = TestKind(300, Material::Words, 12);
    EXPECT_EQ(words.mode, history::TrainingMode::Test);
    EXPECT_EQ(words.testSeconds, 300);
    EXPECT_EQ(words.material & history::MaterialWords, history::MaterialWords);
    EXPECT_FALSE(words.textId);
    const auto text = TestKind(60, Material::Text, 12);
    EXPECT_EQ(text.textId, 12);
    EXPECT_EQ(text.material & history::MaterialWords, 0);
    // Totals have room for seconds, characters and errors only; the 3 corrections of the score do
    // not survive the conversion.
    EXPECT_EQ(TestTotals(ScoreTest(600, {2000, 12, 3})), (TrainingTotals{600, 2000, 12}));
}

}  // namespace
