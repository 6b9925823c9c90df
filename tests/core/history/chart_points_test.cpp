/*
 * Checks how ChartOf turns a training history into chart points, with a table of cases. A case
 * gives a time zone, a period, a limit on the number of points, the current time and a history,
 * with times written as local clock text. The test body sets the zone, converts the texts to Unix
 * time, calls ChartOf and renders the resulting points back to text for comparison with the
 * expected lines. Both conversions go through the process's local time, so the zone has to be set
 * before the first of them and stay until the last.
 */
#include "core/history/chart_points.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

using namespace history;

namespace {

constexpr const char* Utc = "UTC0";
// POSIX zone strings count hours west of Greenwich, so the minus sign puts this zone three hours
// ahead of UTC.
constexpr const char* Moscow = "MSK-3";

// "2026-12-22 09:10" in the time zone in force.
std::int64_t At(const char* local)
{
    // Zeroed because strptime fills only the fields its format names; the seconds stay 0.
    std::tm tm{};
    EXPECT_TRUE(strptime(local, "%Y-%m-%d %H:%M", &tm)) << local;
    // Leaves it to mktime to work out whether summer time applies; 0 would state that it does not.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

// The time stays text until the test body runs, because the row's zone is not in force while the
// table is being built.
struct Training {
    const char* at;
    std::int64_t speed;
    std::int32_t errors;
};

struct ChartCase {
    const char* name;
    const char* zone;
    ChartPeriod period;
    // Also the threshold for grouping, counted within the period: two trainings with a limit of 2
    // stay apart, while three with a limit of 2 fall back to days.
    std::size_t maxPoints;
    const char* now;
    std::vector<Training> history;  // oldest first
    Grouping grouping;
    // Each point as "dd.mm HH:MM speed/errors low..high average ×trainings".
    std::vector<std::string> points;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChartCase; a failure then shows the row's name instead of raw bytes.
void PrintTo(const ChartCase& row, std::ostream* out) { *out << row.name; }

// Rendering to text makes the comparison tolerant of rounding: %g keeps six significant digits and
// drops trailing zeros, so 1300/3 reads 433.333 and 250.0 reads 250. The year is left out, so two
// points a year apart would look the same.
std::string Describe(const ChartPoint& point)
{
    const std::time_t time = static_cast<std::time_t>(point.unix);
    std::tm local{};
    localtime_r(&time, &local);
    char at[32];
    std::strftime(at, sizeof at, "%d.%m %H:%M", &local);
    char text[160];
    std::snprintf(text, sizeof text, "%s %g/%g %g..%g %g x%d", at, point.speed, point.errors, point.speedLow,
                  point.speedHigh, point.averageSpeed, point.trainings);
    return text;
}

class ChartOfTest : public ::testing::TestWithParam<ChartCase> {};

TEST_P(ChartOfTest, ShowsThePeriodsTrainingsOneByOneOrGroupedWithTheirSpread)
{
    const ChartCase& row = GetParam();
    // Lives to the end of the body, so At and Describe work in the same zone.
    ScopedTimeZone zone(row.zone);
    std::vector<TrainingPoint> history;
    for (const Training& training : row.history)
        history.push_back({At(training.at), training.speed, training.errors, "letters"});
    const ChartPoints chart = ChartOf(history, row.period, At(row.now), row.maxPoints);
    EXPECT_EQ(chart.grouping, row.grouping);
    std::vector<std::string> points;
    for (const ChartPoint& point : chart.points)
        points.push_back(Describe(point));
    EXPECT_EQ(points, row.points);
    // Checked apart from the list, so a row that expects too many points fails even when ChartOf
    // agrees with it.
    EXPECT_LE(chart.points.size(), row.maxPoints);
}

// Ten equal trainings fill the moving average's window: a following 200 gives (9 * 100 + 200) / 10
// = 110, and a 300 after that gives (8 * 100 + 200 + 300) / 10 = 130.
const std::vector<Training> TenAt100FortyDaysAgo = [] {
    std::vector<Training> trainings(10, Training{"2026-11-12 10:00", 100, 1});
    return trainings;
}();

// Takes the first list by value, so the shared constant above is not changed by the appending.
std::vector<Training> Then(std::vector<Training> before, const std::vector<Training>& after)
{
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// Grouping rows set the limit just under the finer count: five trainings on two days with a limit
// of 2 give days, three days in two weeks give weeks, three weeks in two months give months. The
// quartiles are interpolated: for 100, 200, 300, 400 the lower one lies at position 0.75, which is
// 175, and the upper at 2.25, which is 325. In the grouped week the training of 900 stays out of
// the point but not out of its average: (900 + 100 + 300) / 3 = 433.333.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChartOfTest,
    ::testing::Values(
        // The week is the seven days up to now, its first instant included.
        ChartCase{"AWeekIsTheSevenDaysUpToNow", Utc, ChartPeriod::Week, 200, "2026-12-22 12:00",
                  {{"2026-12-15 11:59", 100, 1}, {"2026-12-15 12:00", 120, 2}, {"2026-12-22 11:00", 140, 3}},
                  Grouping::Training,
                  {"15.12 12:00 120/2 120..120 110 x1", "22.12 11:00 140/3 140..140 120 x1"}},
        ChartCase{"AMonthIsThirtyDays", Utc, ChartPeriod::Month, 200, "2026-12-22 12:00",
                  {{"2026-11-22 11:00", 100, 1}, {"2026-11-22 13:00", 120, 2}},
                  Grouping::Training, {"22.11 13:00 120/2 120..120 110 x1"}},
        // A clock that was wrong once: the training dated in March is in no period.
        ChartCase{"ATrainingDatedLaterCountsInAllTheTimeOnly", Utc, ChartPeriod::Week, 200, "2026-12-22 12:00",
                  {{"2026-12-21 10:00", 100, 1}, {"2027-03-01 10:00", 300, 0}},
                  Grouping::Training, {"21.12 10:00 100/1 100..100 100 x1"}},
        ChartCase{"AllTheTimeHoldsTheTrainingDatedLater", Utc, ChartPeriod::Everything, 200, "2026-12-22 12:00",
                  {{"2026-12-21 10:00", 100, 1}, {"2027-03-01 10:00", 300, 0}},
                  Grouping::Training,
                  {"21.12 10:00 100/1 100..100 100 x1", "01.03 10:00 300/0 300..300 200 x1"}},
        // The average of the last ten trainings counts those before the
        // period: the same training has the same average in every period.
        ChartCase{"TheMovingAverageInAWeekCountsTrainingsBeforeIt", Utc, ChartPeriod::Week, 200, "2026-12-22 12:00",
                  Then(TenAt100FortyDaysAgo, {{"2026-12-21 10:00", 200, 0}, {"2026-12-22 10:00", 300, 0}}),
                  Grouping::Training,
                  {"21.12 10:00 200/0 200..200 110 x1", "22.12 10:00 300/0 300..300 130 x1"}},
        ChartCase{"TheSameAveragesOverAllTheTime", Utc, ChartPeriod::Everything, 3, "2026-12-22 12:00",
                  Then({{"2026-11-12 10:00", 100, 1}},
                       {{"2026-12-21 10:00", 200, 0}, {"2026-12-22 10:00", 300, 0}}),
                  Grouping::Training,
                  {"12.11 10:00 100/1 100..100 100 x1", "21.12 10:00 200/0 200..200 150 x1",
                   "22.12 10:00 300/0 300..300 200 x1"}},
        ChartCase{"TrainingsOfOneSecondStayApart", Utc, ChartPeriod::Everything, 2, "2026-12-22 12:00",
                  {{"2026-12-21 10:00", 100, 1}, {"2026-12-21 10:00", 300, 3}},
                  Grouping::Training,
                  {"21.12 10:00 100/1 100..100 100 x1", "21.12 10:00 300/3 300..300 200 x1"}},
        // More than the chart shows apart: a point a day at the mean start,
        // mean speed and errors, the quartiles of the speeds as the band,
        // the moving average at the day's last training.
        ChartCase{"MoreThanFitOnePointADay", Utc, ChartPeriod::Everything, 2, "2026-12-22 12:00",
                  {{"2026-12-20 09:00", 100, 4},
                   {"2026-12-20 10:00", 200, 2},
                   {"2026-12-20 11:00", 300, 0},
                   {"2026-12-20 12:00", 400, 2},
                   {"2026-12-21 10:00", 500, 1}},
                  Grouping::Day,
                  {"20.12 10:30 250/2 175..325 250 x4", "21.12 10:00 500/1 500..500 300 x1"}},
        ChartCase{"MoreDaysThanFitOnePointAWeekFromMonday", Utc, ChartPeriod::Everything, 2, "2026-12-22 12:00",
                  {{"2026-12-14 10:00", 100, 1},  // Monday
                   {"2026-12-20 10:00", 200, 3},  // Sunday
                   {"2026-12-21 10:00", 300, 0}},  // Monday again
                  Grouping::Week,
                  {"17.12 10:00 150/2 125..175 150 x2", "21.12 10:00 300/0 300..300 200 x1"}},
        ChartCase{"MoreWeeksThanFitOnePointAMonth", Utc, ChartPeriod::Everything, 2, "2026-12-22 12:00",
                  {{"2026-11-02 10:00", 100, 1}, {"2026-11-30 10:00", 200, 1}, {"2026-12-21 10:00", 300, 1}},
                  Grouping::Month,
                  {"16.11 10:00 150/1 125..175 150 x2", "21.12 10:00 300/1 300..300 200 x1"}},
        // Half past midnight in Moscow is the evening before in UTC.
        ChartCase{"DaysAreLocalDays", Moscow, ChartPeriod::Everything, 2, "2026-12-22 12:00",
                  {{"2026-12-21 20:30", 100, 0}, {"2026-12-21 23:30", 200, 0}, {"2026-12-22 00:30", 300, 0}},
                  Grouping::Day,
                  {"21.12 22:00 150/0 125..175 150 x2", "22.12 00:30 300/0 300..300 200 x1"}},
        // Grouped within the period only: the week's first day may hold
        // trainings from before it, which stay out.
        ChartCase{"AGroupedPeriodKeepsOutTheTrainingsBeforeIt", Utc, ChartPeriod::Week, 1, "2026-12-22 12:00",
                  {{"2026-12-15 11:00", 900, 9}, {"2026-12-15 13:00", 100, 1}, {"2026-12-15 15:00", 300, 3}},
                  Grouping::Day, {"15.12 14:00 200/2 150..250 433.333 x2"}},
        ChartCase{"NoTrainingsNoPoints", Utc, ChartPeriod::Week, 200, "2026-12-22 12:00",
                  {{"2026-11-01 10:00", 100, 1}}, Grouping::Training, {}}),
    [](const ::testing::TestParamInfo<ChartCase>& info) { return std::string(info.param.name); });

}  // namespace
