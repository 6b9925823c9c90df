/*
 * Checks the path from a stored start time to what the learner sees of their practice days.
 * StartDay takes the local date out of the written start, DailyTotals gathers trainings into one
 * total a day, and StreaksOf works on those totals. GoalChime, the goal texts, the calendar year
 * and the tint levels are tested on plain days and seconds, without a store. The tables of cases
 * run as parameterized tests under readable names, and the last tests read trainings back from a
 * real history store and parse the goal setting.
 */
#include "core/history/training_log.h"
#include "core/practice_days/practice_days.h"
#include "core/practice_days/practice_history.h"
#include "stored_trainings.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace practice_days;

namespace {

// In POSIX zone strings the sign counts westwards: MSK-3 is three hours ahead of UTC and EST5 five
// hours behind it.
constexpr const char* Utc = "UTC0";
constexpr const char* Moscow = "MSK-3";
// Summer time 29.03.2026 02:00 to 25.10.2026 03:00 local.
constexpr const char* Berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// M3.2.0 is the second Sunday of March and M11.1.0 the first of November; with no time given the
// change comes at 02:00.
constexpr const char* NewYork = "EST5EDT,M3.2.0,M11.1.0";

Day D(const char* iso)
{
    // EXPECT_TRUE rather than ASSERT_TRUE, which cannot be used in a function that returns a
    // value; a bad date is reported and the test goes on with an empty Day.
    const auto day = StartDay(iso);
    EXPECT_TRUE(day) << iso;
    return day.value_or(Day{});
}

// "2026-12-22 21:30" in UTC.
std::chrono::system_clock::time_point Utc_(const char* utc)
{
    // Zeroed first, because strptime sets only the fields its format names and the seconds must be
    // 0.
    std::tm tm{};
    EXPECT_TRUE(strptime(utc, "%Y-%m-%d %H:%M", &tm)) << utc;
    // timegm reads the fields as UTC whatever zone is in force, where mktime would apply the local
    // one.
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

// One training start: the moment is given in UTC, the expected day is the local one in
// zoneAtStart.
struct DayCase {
    const char* name;
    const char* zoneAtStart;
    const char* startUtc;
    const char* zoneLater;  // in force when the history is read
    const char* day;
};
// GoogleTest finds this overload by argument lookup and prints the case by its name in failure
// messages.
void PrintTo(const DayCase& row, std::ostream* out) { *out << row.name; }

class TrainingDayTest : public ::testing::TestWithParam<DayCase> {};

// The start is stored as the history writes it, under the zone in force at
// the start, and read back under another.
TEST_P(TrainingDayTest, IsTheLocalDayItStartedOnWhateverTheZoneLater)
{
    const DayCase& row = GetParam();
    std::string startedAt;
    {
        // The inner scope ends this zone before the later one is set, so the day can come only
        // from the offset written in startedAt. For example, 21:30 UTC on the 22nd is 00:30 on the
        // 23rd in Moscow, and must stay the 23rd when read under UTC.
        ScopedTimeZone zone(row.zoneAtStart);
        startedAt = history::LocalIsoTime(Utc_(row.startUtc));
        EXPECT_EQ(IsoDate(LocalDay(Utc_(row.startUtc))), row.day) << "today, at the start";
    }
    ScopedTimeZone later(row.zoneLater);
    const auto day = StartDay(startedAt);
    ASSERT_TRUE(day) << startedAt;
    EXPECT_EQ(IsoDate(*day), row.day) << startedAt;
}

INSTANTIATE_TEST_SUITE_P(
    Zones, TrainingDayTest,
    ::testing::Values(
        DayCase{"AfterMidnightInMoscowReadInUtc", Moscow, "2026-12-22 21:30", Utc, "2026-12-23"},
        DayCase{"BeforeMidnightInUtcReadInMoscow", Utc, "2026-12-22 23:30", Moscow, "2026-12-22"},
        DayCase{"EveningInNewYorkIsTheDayBeforeInUtc", NewYork, "2026-12-23 03:00", Utc, "2026-12-22"},
        DayCase{"ALateSummerEveningReadInWinter", Berlin, "2026-07-01 21:59", Berlin, "2026-07-01"},
        DayCase{"TheFirstOfTheTwiceLivedHour", Berlin, "2026-10-25 00:30", Berlin, "2026-10-25"},
        DayCase{"TheSecondOfTheTwiceLivedHour", Berlin, "2026-10-25 01:30", Berlin, "2026-10-25"},
        DayCase{"JustBeforeTheHourSkipped", Berlin, "2026-03-29 00:59", Moscow, "2026-03-29"},
        DayCase{"JustAfterTheHourSkipped", Berlin, "2026-03-29 01:00", NewYork, "2026-03-29"},
        DayCase{"LastMinuteOfASummerDay", Berlin, "2026-10-24 21:59", Utc, "2026-10-24"},
        DayCase{"FirstMinuteOfAWinterDay", Berlin, "2026-10-25 23:00", Utc, "2026-10-26"}),
    [](const ::testing::TestParamInfo<DayCase>& info) { return std::string(info.param.name); });

TEST(StartDayTest, ReadsOnlyARealDate)
{
    // 2028 is a leap year and 2027 is not, so the same 29 February is read here and refused below.
    EXPECT_EQ(IsoDate(D("2028-02-29T10:00:00+01:00")), "2028-02-29");
    for (const char* bad : {"", "2026-12", "2026-13-01T10:00:00+03:00", "2027-02-29T10:00:00+03:00",
                            "2026/12/22T10:00:00+03:00", "20x6-12-22T10:00:00+03:00", "2026-12-00"})
        EXPECT_FALSE(StartDay(bad)) << bad;
}

TEST(DailyTotalsTest, SumsEachLocalDayOnceOldestFirstAndLeavesOutUnreadableStarts)
{
    const std::vector<PracticedTraining> trainings{
        {"2026-12-22T09:00:00+03:00", 600},
        {"2026-12-21T23:50:00+01:00", 1800},  // over midnight: all of it the 21st's
        {"garbage", 999},
        {"2026-12-22T23:00:00-05:00", 120},   // the 22nd where it began, the 23rd in Moscow
        {"2026-12-20T10:00:00+03:00", 0},     // ended before its first second: practice all the same
    };
    // Each total holds the day, its seconds and its number of trainings: the 22nd has 600 + 120 =
    // 720 from two. The training of 0 seconds still makes a day, and the unreadable start adds
    // nothing anywhere.
    const std::vector<DayTotal> expected{
        {D("2026-12-20"), 0, 1}, {D("2026-12-21"), 1800, 1}, {D("2026-12-22"), 720, 2}};
    const auto totals = DailyTotals(trainings);
    EXPECT_EQ(totals, expected);
    EXPECT_EQ(SecondsOn(totals, D("2026-12-22")), 720);
    // A day without an entry counts as 0 seconds, and so does any day of an empty list.
    EXPECT_EQ(SecondsOn(totals, D("2026-12-23")), 0);
    EXPECT_EQ(SecondsOn({}, D("2026-12-23")), 0);
}

// The expected streaks are the current run first, then the longest one.
struct StreakCase {
    const char* name;
    std::vector<const char*> days;
    const char* today;
    Streaks streaks;
};
void PrintTo(const StreakCase& row, std::ostream* out) { *out << row.name; }

class StreaksTest : public ::testing::TestWithParam<StreakCase> {};

TEST_P(StreaksTest, CountLocalDaysInARow)
{
    const StreakCase& row = GetParam();
    std::vector<PracticedTraining> trainings;
    // One training at noon for each day; the streaks depend on the dates alone, not on how long
    // the practice was.
    for (const char* day : row.days)
        trainings.push_back({std::string(day) + "T12:00:00+03:00", 60});
    EXPECT_EQ(StreaksOf(DailyTotals(trainings), D(row.today)), row.streaks);
}

// The current run may end today or yesterday: practice on the 20th and 21st still stands at 2 on
// the 22nd, but after the 19th and 20th it is 0 while the longest stays 2. Days after today are
// left out of both numbers, so the 21st to the 25th seen on the 22nd give 2 and 2, not 5.
INSTANTIATE_TEST_SUITE_P(
    Days, StreaksTest,
    ::testing::Values(
        StreakCase{"NoPracticeYet", {}, "2026-12-22", {0, 0}},
        StreakCase{"TodayOnly", {"2026-12-22"}, "2026-12-22", {1, 1}},
        StreakCase{"UpToYesterdayStillStands", {"2026-12-20", "2026-12-21"}, "2026-12-22", {2, 2}},
        StreakCase{"ADayMissedEndsIt", {"2026-12-19", "2026-12-20"}, "2026-12-22", {0, 2}},
        StreakCase{"TheLongestEarlier",
                   {"2026-12-01", "2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05", "2026-12-21",
                    "2026-12-22"},
                   "2026-12-22",
                   {2, 5}},
        StreakCase{"OverTheYearsEnd", {"2026-12-30", "2026-12-31", "2027-01-01", "2027-01-02"}, "2027-01-02", {4, 4}},
        StreakCase{"OverALeapDay", {"2028-02-28", "2028-02-29", "2028-03-01"}, "2028-03-01", {3, 3}},
        // The days of 23 and 25 hours are days like any other.
        StreakCase{"OverTheEndOfSummerTime", {"2026-10-24", "2026-10-25", "2026-10-26"}, "2026-10-26", {3, 3}},
        StreakCase{"OverTheStartOfSummerTime", {"2026-03-28", "2026-03-29", "2026-03-30"}, "2026-03-30", {3, 3}},
        // A clock set back leaves later days: they count for nothing yet.
        StreakCase{"DaysAfterTodayNotCounted", {"2026-12-21", "2026-12-22", "2026-12-23", "2026-12-24",
                                                "2026-12-25"},
                   "2026-12-22", {2, 2}}),
    [](const ::testing::TestParamInfo<StreakCase>& info) { return std::string(info.param.name); });

// One moment of a day's practice as the main window sees it.
struct GoalStep {
    const char* day;
    std::int32_t goalMinutes;
    std::int64_t secondsToday;
    // When set, GoalChanged is called before this step; every case begins so, as when the goal is
    // first known.
    bool goalChangedBefore;
    bool due;
};
struct ChimeCase {
    const char* name;
    std::vector<GoalStep> steps;
};
void PrintTo(const ChimeCase& row, std::ostream* out) { *out << row.name; }

class GoalChimeTest : public ::testing::TestWithParam<ChimeCase> {};

TEST_P(GoalChimeTest, ChimesWhenPracticeCrossesTheGoalOnceADay)
{
    // One chime object lives through all steps of a case, because each answer depends on what it
    // was asked before; the steps cannot be reordered.
    GoalChime chime;
    int i = 0;
    for (const GoalStep& step : GetParam().steps) {
        if (step.goalChangedBefore)
            chime.GoalChanged();
        EXPECT_EQ(chime.Due(D(step.day), GoalStatus{step.goalMinutes, step.secondsToday}), step.due)
            << "step " << i;
        ++i;
    }
}

constexpr const char* Mon = "2026-12-21";
constexpr const char* Tue = "2026-12-22";

// A chime needs an earlier look at the same day below the goal. Tuesday seen at 0 and then at 1260
// seconds chimes for 20 minutes, but Tuesday first seen at 1300 does not. A changed goal starts
// the comparison afresh: lowered to 20 minutes at 1500 seconds it is met already, while one set to
// 15 at 800 seconds chimes at 900.
INSTANTIATE_TEST_SUITE_P(
    Steps, GoalChimeTest,
    ::testing::Values(
        ChimeCase{"ReachedByPractice",
                  {{Mon, 20, 0, true, false}, {Mon, 20, 1199, false, false}, {Mon, 20, 1200, false, true},
                   {Mon, 20, 1500, false, false}}},
        ChimeCase{"MetAlreadyWhenTheTrainerStarts", {{Mon, 20, 1300, true, false}, {Mon, 20, 1400, false, false}}},
        ChimeCase{"AgainTheNextDay",
                  {{Mon, 20, 100, true, false}, {Mon, 20, 1200, false, true}, {Tue, 20, 0, false, false},
                   {Tue, 20, 1260, false, true}}},
        ChimeCase{"ANewDayFirstSeenMetAlready",
                  {{Mon, 20, 100, true, false}, {Tue, 20, 1300, false, false}}},
        ChimeCase{"NoGoalNeverChimes", {{Mon, 0, 0, true, false}, {Mon, 0, 99999, false, false}}},
        ChimeCase{"AGoalLoweredBelowTheDaysPracticeDoesNotChime",
                  {{Mon, 30, 1500, true, false}, {Mon, 20, 1500, true, false}, {Mon, 20, 1600, false, false}}},
        ChimeCase{"AGoalRaisedAfterItsChimeChimesNoMoreThatDay",
                  {{Mon, 20, 1000, true, false}, {Mon, 20, 1200, false, true}, {Mon, 30, 1300, true, false},
                   {Mon, 30, 1800, false, false}, {Tue, 30, 0, false, false}, {Tue, 30, 1800, false, true}}},
        ChimeCase{"AGoalSetDuringTheDayChimesWhenCrossed",
                  {{Mon, 0, 600, true, false}, {Mon, 15, 800, true, false}, {Mon, 15, 900, false, true}}}),
    [](const ::testing::TestParamInfo<ChimeCase>& info) { return std::string(info.param.name); });

TEST(GoalTextTest, NamesTodaysWholeMinutesAndTheGoal)
{
    // Minutes are cut, not rounded: 779 seconds are 12 minutes and 59 seconds.
    EXPECT_EQ(ProgressText({20, 779}), W("Сегодня 12 из 20 мин"));
    EXPECT_EQ(ProgressText({5, 0}), W("Сегодня 0 из 5 мин"));
    // The text names the goal, not the 21 minutes practised.
    EXPECT_EQ(ReachedText({20, 1300}), W("Цель на сегодня достигнута: 20 мин."));
    EXPECT_FALSE((GoalStatus{20, 1199}).Reached());
    EXPECT_TRUE((GoalStatus{20, 1200}).Reached());
    // A goal of 0 means no goal, so no amount of practice reaches it.
    EXPECT_FALSE((GoalStatus{0, 1200}).Reached());
}

TEST(CalendarYearTest, EndsWithTodaysWeekMondayAtTheTop)
{
    // 22.12.2026 is a Tuesday.
    const CalendarYear year = CalendarYearEnding(D("2026-12-22"));
    // The top left cell is the Monday 52 weeks, or 364 days, before Monday 21.12.2026.
    EXPECT_EQ(IsoDate(year.first), "2025-12-22");
    auto cell = [&](const char* day) {
        const auto c = year.CellOf(D(day));
        return c ? std::to_string(c->column) + "," + std::to_string(c->row) : std::string("none");
    };
    EXPECT_EQ(cell("2025-12-22"), "0,0");
    EXPECT_EQ(cell("2025-12-28"), "0,6");
    EXPECT_EQ(cell("2025-12-29"), "1,0");
    EXPECT_EQ(cell("2026-12-20"), "51,6");
    EXPECT_EQ(cell("2026-12-21"), "52,0");
    EXPECT_EQ(cell("2026-12-22"), "52,1");
    EXPECT_EQ(cell("2025-12-21"), "none");
    EXPECT_EQ(cell("2026-12-23"), "none") << "the rest of this week is still to come";

    // The 27th is the Sunday of the same week, so the first day stays the same and the last column
    // is now full.
    const CalendarYear onSunday = CalendarYearEnding(D("2026-12-27"));
    EXPECT_EQ(IsoDate(onSunday.first), "2025-12-22");
    EXPECT_EQ(cell("2026-12-27"), "none");
    EXPECT_EQ(onSunday.CellOf(D("2026-12-27"))->column, CalendarYear::Columns - 1);
    EXPECT_EQ(onSunday.CellOf(D("2026-12-27"))->row, 6);
}

TEST(TintLevelTest, GrowsWithTheMinutesAndShowsEveryPractice)
{
    // The flag says whether there was any training that day, which tells a day with 0 seconds of
    // practice from an empty one. The level rises at 10, 20 and 40 minutes exactly and then stays
    // at the top.
    EXPECT_EQ(TintLevel(0, false), 0);
    EXPECT_EQ(TintLevel(0, true), 1);
    EXPECT_EQ(TintLevel(599, true), 1);
    EXPECT_EQ(TintLevel(600, true), 2);
    EXPECT_EQ(TintLevel(1199, true), 2);
    EXPECT_EQ(TintLevel(1200, true), 3);
    EXPECT_EQ(TintLevel(2399, true), 3);
    EXPECT_EQ(TintLevel(2400, true), TintLevels - 1);
    EXPECT_EQ(TintLevel(100000, true), TintLevels - 1);
}

}  // namespace

namespace {

TEST(PracticedTrainingsTest, ReadsTheUsersStartsAndSecondsOnly)
{
    WorkingDirectory dir;
    // Stored with the later day first and another user between: the totals must come out oldest
    // first and without the 50 seconds.
    StoreTrainings({{"Тюлимон", "2026-12-22T09:00:00+03:00", 600},
                    {"Аня", "2026-12-22T09:00:00+03:00", 50},
                    {"Тюлимон", "2026-12-21T23:59:00+01:00", 90}});
    const history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
    const auto days = DailyTotals(PracticedTrainings(store, W("Тюлимон")));
    EXPECT_EQ(days, (std::vector<DayTotal>{{D("2026-12-21"), 90, 1}, {D("2026-12-22"), 600, 1}}));
    EXPECT_TRUE(PracticedTrainings(store, W("Никто")).empty());
}

TEST(GoalFromSettingTest, TakesOnlyWholeMinutesOfADay)
{
    EXPECT_EQ(GoalFromSetting("20"), 20);
    EXPECT_EQ(GoalFromSetting("1"), 1);
    // 1440 minutes are the 24 hours of a day, the largest goal accepted.
    EXPECT_EQ(GoalFromSetting("1440"), LongestGoalMinutes);
    // The whole text must be the number: blanks are not trimmed, and a value too large for an
    // integer gives no goal instead of a wrapped one.
    for (const char* bad : {"", "0", "-5", "1441", "20 ", " 20", "2.5", "abc", "99999999999"})
        EXPECT_EQ(GoalFromSetting(std::string(bad)), std::nullopt) << bad;
    EXPECT_EQ(GoalFromSetting(std::nullopt), std::nullopt);
}

}  // namespace
