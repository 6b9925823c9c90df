/*
 * Checks the range, ticks, labels and title that ChartTimeAxis gives a chart, with one test body
 * run over a table of cases. A row names a time zone and writes its times as local wall clock, so
 * the zone has to be in force before At turns them into Unix seconds. The body first compares the
 * axis with the row, then checks rules that hold whatever the row: no two labels alike, ticks
 * rising and within the range, and a tick standing exactly at the time its label shows.
 */
#include "core/history/time_axis.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

using namespace history;

namespace {

constexpr const char* Utc = "UTC0";
// In this notation the sign is the reverse of the usual one: "MSK-3" is three hours ahead of UTC.
constexpr const char* Moscow = "MSK-3";
constexpr const char* Berlin = "CET-1CEST,M3.5.0,M10.5.0/3";  // summer time ends 25.10.2026

// "2026-12-22 09:10" in the time zone in force.
std::int64_t At(const char* local)
{
    // Zeroed because strptime fills in only the fields of its format; the seconds stay 0.
    std::tm tm{};
    EXPECT_TRUE(strptime(local, "%Y-%m-%d %H:%M", &tm)) << local;
    // Lets mktime find out whether summer time applies. With the 0 from above, 2026-10-21 13:00 in
    // Berlin would be taken as winter time and come out an hour late.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

struct AxisCase {
    const char* name;
    const char* zone;
    // Without a value the axis is fitted to the trainings from first to last; with one it covers
    // that many days and ends now.
    std::optional<int> periodDays;
    const char* now;
    const char* first;
    const char* last;
    const char* from;  // the range, to the minute
    const char* to;
    std::vector<std::string> labels;
    // The date, when the ticks show bare times of a single day; empty when the labels carry dates
    // themselves.
    std::string title;
};
// Found by GoogleTest through the argument's type, so a failure shows the row's name instead of a
// dump of its bytes.
void PrintTo(const AxisCase& row, std::ostream* out) { *out << row.name; }

class ChartTimeAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ChartTimeAxisTest, SpansThePeriodOrTheTrainingsWithRoundTicksNoTwoAlike)
{
    const AxisCase& row = GetParam();
    // Must precede the calls of At and stay alive to the end, since localtime_r below reads the
    // ticks in the same zone.
    ScopedTimeZone zone(row.zone);
    const TimeAxis axis = ChartTimeAxis(row.periodDays, At(row.now), At(row.first), At(row.last));

    // Whole minutes are compared because the rows give no seconds: an end at 23:59:59 matches
    // "23:59".
    EXPECT_EQ(axis.fromUnix / 60, At(row.from) / 60);
    EXPECT_EQ(axis.toUnix / 60, At(row.to) / 60);
    std::vector<std::string> labels;
    for (const TimeTick& tick : axis.ticks)
        labels.push_back(tick.label);
    EXPECT_EQ(labels, row.labels);
    EXPECT_EQ(axis.title, row.title);

    // A period ends now, so a training dated later falls outside the axis and the check is
    // skipped, as for the row with a training in March 2027.
    if (!row.periodDays || At(row.last) <= At(row.now)) {
        EXPECT_LE(At(row.from), At(row.first)) << "every training is on the axis";
        EXPECT_GE(axis.toUnix, At(row.last));
    }
    // A set drops repeats, so its size is smaller if two labels are alike.
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
    for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
        const std::int64_t tick = axis.ticks[i].unix;
        EXPECT_TRUE(tick >= axis.fromUnix && tick <= axis.toUnix) << axis.ticks[i].label;
        if (i > 0) {
            EXPECT_GT(tick, axis.ticks[i - 1].unix);
        }
        // A tick stands where its label says, to the second.
        const std::time_t time = static_cast<std::time_t>(tick);
        std::tm local{};
        localtime_r(&time, &local);
        EXPECT_EQ(local.tm_sec, 0) << axis.ticks[i].label;
        // A label without a colon is a date or a month and must stand at local midnight. In the
        // Berlin row 25.10 lasts 25 hours, so stepping by 86400 seconds would put the tick of
        // 26.10 at 23:00 the day before.
        if (axis.ticks[i].label.find(':') == std::string::npos) {
            EXPECT_EQ(local.tm_hour * 60 + local.tm_min, 0) << axis.ticks[i].label << " is no midnight";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Periods, ChartTimeAxisTest,
    ::testing::Values(
        AxisCase{"TwoTrainingsOfOneMorningAsEverything", Utc, std::nullopt, "2026-12-22 09:40", "2026-12-22 09:10",
                 "2026-12-22 09:20", "2026-12-22 08:40", "2026-12-22 09:50",
                 {"08:40", "08:50", "09:00", "09:10", "09:20", "09:30", "09:40", "09:50"}, "22.12.2026"},
        AxisCase{"TwoTrainingsOfOneMorningInSevenDays", Utc, 7, "2026-12-22 09:40", "2026-12-22 09:10",
                 "2026-12-22 09:20", "2026-12-15 09:40", "2026-12-22 09:40",
                 {"16.12", "17.12", "18.12", "19.12", "20.12", "21.12", "22.12"}, ""},
        AxisCase{"ThirtyDaysEveryFifthDayBackFromToday", Utc, 30, "2026-12-22 09:40", "2026-12-22 09:10",
                 "2026-12-22 09:20", "2026-11-22 09:40", "2026-12-22 09:40",
                 {"27.11", "02.12", "07.12", "12.12", "17.12", "22.12"}, ""},
        AxisCase{"OneLateTrainingKeptWithinItsDay", Utc, std::nullopt, "2026-12-23 08:00", "2026-12-22 23:50",
                 "2026-12-22 23:50", "2026-12-22 23:20", "2026-12-22 23:59",
                 {"23:20", "23:25", "23:30", "23:35", "23:40", "23:45", "23:50", "23:55"}, "22.12.2026"},
        AxisCase{"OneDayOfLocalTimeNotOfUtc", Moscow, std::nullopt, "2026-12-22 12:00", "2026-12-22 00:30",
                 "2026-12-22 01:30", "2026-12-22 00:00", "2026-12-22 02:00",
                 {"00:00", "00:30", "01:00", "01:30", "02:00"},
                 "22.12.2026"},
        AxisCase{"HoursOverMidnightCarryTheDate", Utc, std::nullopt, "2026-12-22 12:00", "2026-12-21 23:00",
                 "2026-12-22 01:00", "2026-12-21 22:30", "2026-12-22 01:30",
                 {"21.12 22:30", "21.12 23:00", "21.12 23:30", "22.12 00:00", "22.12 00:30", "22.12 01:00",
                  "22.12 01:30"},
                 ""},
        AxisCase{"TwoWeeksEverySecondDay", Utc, std::nullopt, "2026-12-22 12:00", "2026-12-10 10:00",
                 "2026-12-22 09:40", "2026-12-09 19:37", "2026-12-23 00:03",
                 {"11.12", "13.12", "15.12", "17.12", "19.12", "21.12", "23.12"}, ""},
        AxisCase{"MoreThanAYearByMonths", Utc, std::nullopt, "2026-12-22 12:00", "2025-11-20 12:00",
                 "2026-12-20 12:00", "2025-10-31 18:00", "2027-01-09 06:00",
                 {"11.2025", "01.2026", "03.2026", "05.2026", "07.2026", "09.2026", "11.2026", "01.2027"}, ""},
        AxisCase{"SevenDaysOverTheEndOfSummerTime", Berlin, 7, "2026-10-28 12:00", "2026-10-27 10:00",
                 "2026-10-28 10:00", "2026-10-21 13:00", "2026-10-28 12:00",
                 {"22.10", "23.10", "24.10", "25.10", "26.10", "27.10", "28.10"}, ""},
        // A clock that was wrong once: the period still ends now, ticked by days.
        AxisCase{"SevenDaysEndNowWhateverTrainingIsDatedLater", Utc, 7, "2026-12-22 09:40", "2026-12-20 10:00",
                 "2027-03-01 10:00", "2026-12-15 09:40", "2026-12-22 09:40",
                 {"16.12", "17.12", "18.12", "19.12", "20.12", "21.12", "22.12"}, ""},
        AxisCase{"SevenDaysOverNewYear", Utc, 7, "2027-01-03 12:00", "2027-01-02 10:00", "2027-01-03 10:00",
                 "2026-12-27 12:00", "2027-01-03 12:00",
                 {"28.12.26", "29.12.26", "30.12.26", "31.12.26", "01.01.27", "02.01.27", "03.01.27"}, ""}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

}  // namespace
