/*
 * Checks the arithmetic of a timed typing test from single figures up to a whole run. Table rows
 * feed hand-computed values to ScoreTest, SpeedSeries and SummariseTests, and plain tests cover
 * key counting, the countdown text and the options. The SpeedTestRun tests then drive the same
 * figures the way a training would: judged keys go in with a clock reading in milliseconds, and
 * counts, series and time left come out. The clock is passed in as a number, so no test waits for
 * real time.
 */
#include "core/speed_test/speed_test.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <limits>

using namespace speed_test;

namespace {

// One row of the scoring table: a length and its counts go into ScoreTest, the remaining fields
// are what must come out. The braces of counts read characters, errors, corrections.
struct ScoreCase {
    const char* name;
    std::int32_t seconds;
    TestCounts counts;
    std::int64_t gross;
    std::int64_t net;
    // Empty is a different answer from 0: with nothing typed at all there is no accuracy to give,
    // while errors without a single right character are 0.
    std::optional<std::int32_t> accuracyTenths;
};
// GoogleTest finds this overload by the argument's namespace and prints the row's name in a
// failure; without it the row would be shown as raw bytes.
void PrintTo(const ScoreCase& row, std::ostream* out) { *out << row.name; }

// Parameterised fixture without state of its own; the suite name given to TEST_P and
// INSTANTIATE_TEST_SUITE_P has to be this class.
class ScoreTestTest : public ::testing::TestWithParam<ScoreCase> {};

// Worked by hand: gross = characters * 60 / seconds, net = (characters -
// 10 * errors) * 60 / seconds, both truncated; accuracy = characters /
// (characters + errors) in tenths of a per cent, truncated.
TEST_P(ScoreTestTest, GivesTheFiguresOfAHandComputation)
{
    const ScoreCase& row = GetParam();
    const TestScore score = ScoreTest(row.seconds, row.counts);
    EXPECT_EQ(score.seconds, row.seconds);
    EXPECT_EQ(score.counts, row.counts);
    EXPECT_EQ(score.grossPerMinute, row.gross);
    EXPECT_EQ(score.netPerMinute, row.net);
    EXPECT_EQ(score.accuracyTenths, row.accuracyTenths);
}

// ThreeMinutesTruncated as a trace: gross is 301 * 60 / 180 = 100.33, so 100; net is (301 - 20) *
// 60 / 180 = 93.67, so 93; accuracy is 301 / 303 = 99.339 %, so 993. Rounding instead of
// truncating would make the net 94. In NetNeverBelowZero the net is 50 - 100, which is held at 0.
// The lambda at the end names each test after its row, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Tests, ScoreTestTest,
    ::testing::Values(ScoreCase{"OneMinuteWithoutAnError", 60, {250, 0, 0}, 250, 250, 1000},
                      ScoreCase{"TenErrorsCostAHundredStrokes", 60, {250, 10, 0}, 250, 150, 961},
                      ScoreCase{"ThreeMinutesTruncated", 180, {301, 2, 0}, 100, 93, 993},
                      // 375 / 180 * 60 in floating point comes out just under 125.
                      ScoreCase{"AWholeRateOverThreeMinutesStaysWhole", 180, {375, 0, 0}, 125, 125, 1000},
                      ScoreCase{"CorrectionsCostNothingBeyondTheirErrors", 60, {200, 5, 5}, 200, 150, 975},
                      ScoreCase{"NetNeverBelowZero", 60, {50, 10, 0}, 50, 0, 833},
                      ScoreCase{"AccuracyJustUnderFullIsNotRoundedUp", 60, {2499, 1, 0}, 2499, 2489, 999},
                      ScoreCase{"OnlyErrors", 60, {0, 5, 0}, 0, 0, 0},
                      ScoreCase{"NothingTypedHasNoAccuracy", 60, {0, 0, 0}, 0, 0, std::nullopt},
                      ScoreCase{"TenMinutesOfAnExamination", 600, {2000, 12, 3}, 200, 188, 994},
                      ScoreCase{"FiveMinutesFast", 300, {2503, 7, 0}, 500, 486, 997}),
    [](const ::testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

TEST(NetRuleTest, TheDeductionIsTheRulesNotAFixedTen)
{
    // With 5 strokes for an error, ten errors cost 50 and the net is 200. Leaving the rule out
    // must fall back to the examination rule, which is why the second check is written with its
    // constant and not with a number.
    const NetRule lenient{"test", 5};
    EXPECT_EQ(ScoreTest(60, {250, 10, 0}, lenient).netPerMinute, 200);
    EXPECT_EQ(ScoreTest(60, {250, 10, 0}).netPerMinute, 250 - 10 * ExaminationStrokesPerError);
}

// The length is the divisor of both speeds, so zero seconds has to be refused before any division.
TEST(ScoreTestTest, RefusesATestWithoutALength) { EXPECT_THROW(ScoreTest(0, {1, 0, 0}), std::invalid_argument); }

// A test's keys at their milliseconds: 'c' character, 'e' error, 'b' correction.
std::vector<TestKey> Keys(std::initializer_list<std::pair<std::int64_t, char>> keys)
{
    std::vector<TestKey> out;
    // A letter other than 'c' and 'e' becomes a correction, so a mistyped kind in a table would
    // not be noticed here.
    for (const auto& [ms, kind] : keys)
        out.push_back({ms, kind == 'c' ? KeyKind::Character : kind == 'e' ? KeyKind::Error : KeyKind::Correction});
    return out;
}

TEST(CountKeysTest, CountsOnlyTheKeysBeforeTheTimeIsUp)
{
    // The limit is exclusive: 59999 ms is still inside a 60 second test, 60000 ms is not. That
    // leaves two characters, one error and one correction out of six keys.
    const auto keys = Keys({{0, 'c'}, {100, 'e'}, {200, 'b'}, {59999, 'c'}, {60000, 'c'}, {60500, 'e'}});
    EXPECT_EQ(CountKeys(keys, 60), (TestCounts{2, 1, 1}));
}

// One row of the speed table: the keys with their times, and the characters a minute expected for
// each ten-second step.
struct SeriesCase {
    const char* name;
    std::int32_t seconds;
    std::vector<TestKey> keys;
    std::vector<std::int64_t> series;
};
void PrintTo(const SeriesCase& row, std::ostream* out) { *out << row.name; }

class SpeedSeriesTest : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(SpeedSeriesTest, GivesCharactersAMinuteInEachTenSeconds)
{
    const SeriesCase& row = GetParam();
    EXPECT_EQ(SpeedSeries(row.keys, row.seconds), row.series);
}

// The length alone fixes the number of steps, so 180 seconds give 18 zeros without a key. In the
// 15 second row the second step lasts only 5 seconds: 2 keys * 60 / 5 = 24, where dividing by a
// full ten seconds would give 12.
INSTANTIATE_TEST_SUITE_P(
    Tests, SpeedSeriesTest,
    ::testing::Values(
        // 5 characters in the first ten seconds are 30 a minute; the key at
        // 10 000 ms opens the second step, errors and corrections are no speed.
        SeriesCase{"StepsSplitAtWholeTenSeconds",
                   60,
                   Keys({{0, 'c'}, {2000, 'c'}, {4000, 'c'}, {6000, 'c'}, {9999, 'c'}, {10000, 'c'}, {10001, 'e'},
                         {10002, 'b'}, {59999, 'c'}, {60000, 'c'}}),
                   {30, 6, 0, 0, 0, 6}},
        SeriesCase{"NoKeysGiveZerosForTheWholeLength", 180, {}, std::vector<std::int64_t>(18, 0)},
        SeriesCase{"AShortLastStepCountsForItsOwnLength", 15, Keys({{10000, 'c'}, {14000, 'c'}}), {0, 24}}),
    [](const ::testing::TestParamInfo<SeriesCase>& info) { return std::string(info.param.name); });

// Stored tests in the order they were taken, and the summary they must give: number of tests, best
// net, last net, average net.
struct EarlierCase {
    const char* name;
    std::vector<StoredTest> tests;
    EarlierTests summary;
};
void PrintTo(const EarlierCase& row, std::ostream* out) { *out << row.name; }

class SummariseTestsTest : public ::testing::TestWithParam<EarlierCase> {};

TEST_P(SummariseTestsTest, NamesTheBestTheLastAndTheAverageNet)
{
    const EarlierCase& row = GetParam();
    EXPECT_EQ(SummariseTests(row.tests), row.summary);
}

// The last net is that of the final row, not the best one: 93 against 190. A row of zero seconds
// has no speed, so it must drop out of the count and the mean as well; otherwise the last row here
// would not stay at 1 test with 250 throughout.
INSTANTIATE_TEST_SUITE_P(
    Tests, SummariseTestsTest,
    ::testing::Values(
        EarlierCase{"None", {}, {0, 0, 0, 0}},
        // Nets 150, 190 and 93 (as in the scoring rows): the mean 144.33 truncated.
        EarlierCase{"ThreeTestsOfTwoLengths",
                    {{"2026-12-20T10:00:00+03:00", 60, 250, 10},
                     {"2026-12-21T10:00:00+03:00", 600, 2000, 10},
                     {"2026-12-22T10:00:00+03:00", 180, 301, 2}},
                    {3, 190, 93, 144}},
        EarlierCase{"AllNetsZero", {{"2026-12-20T10:00:00+03:00", 60, 10, 10}}, {1, 0, 0, 0}},
        EarlierCase{"ARowWithoutALengthIsLeftOut",
                    {{"2026-12-20T10:00:00+03:00", 60, 250, 0}, {"2026-12-21T10:00:00+03:00", 0, 99, 0}},
                    {1, 250, 250, 250}}),
    [](const ::testing::TestParamInfo<EarlierCase>& info) { return std::string(info.param.name); });

TEST(CountdownTextTest, ShowsMinutesAndTwoDigitsOfSeconds)
{
    // Minutes carry no leading zero, seconds always have two digits, and a reading past the end
    // stays at 0:00 instead of going negative.
    EXPECT_EQ(CountdownText(600), "10:00");
    EXPECT_EQ(CountdownText(60), "1:00");
    EXPECT_EQ(CountdownText(59), "0:59");
    EXPECT_EQ(CountdownText(9), "0:09");
    EXPECT_EQ(CountdownText(0), "0:00");
    EXPECT_EQ(CountdownText(-3), "0:00");
}

// A JudgedKey step as the rules report it: a marker's Backspace is asked
// for as Backspace.
Effect Judged(const char* expectedUtf8, const char* typedUtf8)
{
    Effect effect{Effect::Kind::JudgedKey};
    // Russian letters lie above 127 in the code page, so where char is signed they would turn
    // negative without the cast. at(0) throws on an empty string, so each argument needs at least
    // one character.
    effect.expected = static_cast<unsigned char>(W(expectedUtf8).at(0));
    effect.typed = static_cast<unsigned char>(W(typedUtf8).at(0));
    effect.correct = effect.expected == effect.typed;
    return effect;
}

TEST(SpeedTestRunTest, CountsASlipAsAnErrorAndTheBackspaceThatErasesItsMarkerAsACorrection)
{
    // The five keys sort into two characters (1000 and 1900), two errors (1300 and 2100) and one
    // correction (1700). A Backspace is a correction only when Backspace was the key asked for.
    // The stored times count from the first key, so 2100 becomes 1100.
    SpeedTestRun run(1, Material::Words);
    EXPECT_TRUE(run.Judged(Judged("м", "м"), 1000));
    EXPECT_TRUE(run.Judged(Judged("а", "о"), 1300));    // wrong: the marker
    EXPECT_TRUE(run.Judged(Judged("\b", "\b"), 1700));  // erases it
    EXPECT_TRUE(run.Judged(Judged("а", "а"), 1900));
    EXPECT_TRUE(run.Judged(Judged("м", "\b"), 2100));   // a Backspace with no marker is a wrong key
    EXPECT_EQ(run.Keys().size(), 5u);
    EXPECT_EQ(run.Score().counts, (TestCounts{2, 2, 1}));
    EXPECT_EQ(run.Keys().front().ms, 0) << "the clock starts at the first key";
    EXPECT_EQ(run.Keys().back().ms, 1100);
}

TEST(SpeedTestRunTest, TheTimeCountsDownFromTheFirstKeyAndKeysAfterItDoNotCount)
{
    SpeedTestRun run(1, Material::Words);
    // Before the first key the clock stands: the full length is left however late it is asked,
    // there is no next change to wait for, and time cannot run out.
    EXPECT_EQ(run.SecondsLeft(5000), 60) << "waiting for the first key";
    EXPECT_FALSE(run.MsToNextChange(5000));
    EXPECT_FALSE(run.TimeUp(1'000'000));

    // This key starts the clock at 10 000, so the minute ends at 70 000.
    run.Judged(Judged("а", "а"), 10'000);
    EXPECT_EQ(run.SecondsLeft(10'000), 60);
    // Seconds left are rounded up: one millisecond in, 59.999 seconds remain and 60 is still
    // shown. The display changes at 11 000, which is 999 ms away.
    EXPECT_EQ(run.SecondsLeft(10'001), 60);
    EXPECT_EQ(run.MsToNextChange(10'001), 999);
    EXPECT_EQ(run.SecondsLeft(11'000), 59);
    EXPECT_EQ(run.MsToNextChange(11'000), 1000);
    EXPECT_EQ(run.SecondsLeft(69'999), 1);
    EXPECT_FALSE(run.TimeUp(69'999));
    EXPECT_TRUE(run.Judged(Judged("б", "б"), 69'999));
    EXPECT_EQ(run.SecondsLeft(70'000), 0);
    EXPECT_TRUE(run.TimeUp(70'000));
    // Zero after the end differs from the empty answer before the start, so a caller has to tell
    // the two apart.
    EXPECT_EQ(run.MsToNextChange(70'000), 0);
    // The return value says whether the key was taken. The one at the very end is refused, and the
    // counts stay at the two keys before it.
    EXPECT_FALSE(run.Judged(Judged("в", "в"), 70'000));
    EXPECT_EQ(run.Score().counts, (TestCounts{2, 0, 0}));
    EXPECT_EQ(run.Series().size(), 6u);
}

TEST(SpeedTestRunLengthTest, OnlyTheFourLengthsAreTests)
{
    for (std::int32_t minutes : TestMinutes)
        EXPECT_EQ(SpeedTestRun(minutes, Material::Words).Seconds(), minutes * 60);
    // Two minutes is a sensible length but not one of TestMinutes, so the check goes by that list
    // and not by a range.
    EXPECT_THROW(SpeedTestRun(2, Material::Words), std::invalid_argument);
    EXPECT_THROW(SpeedTestRun(0, Material::Words), std::invalid_argument);
}

// No error limit: the rules never end a test.
TEST(TestOptionsTest, KeepTheLearnersOptionsWithoutTheErrorLimit)
{
    const Options options = TestOptions(Options{true, true});
    EXPECT_TRUE(options.errorCorrection);
    EXPECT_TRUE(options.frequentSequences);
    // The largest value of the type stands for no limit, so code that compares an error count with
    // it needs no special case.
    EXPECT_EQ(options.errorLimit, std::numeric_limits<std::int32_t>::max());
}

}  // namespace
