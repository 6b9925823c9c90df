/*
 * Turns stored training starts and seconds into totals per day, and derives streaks, goal texts,
 * the chime and calendar cells from days and seconds. DailyTotals yields the sorted list without
 * repeated days that StreaksOf and SecondsOn need; given another order, both would give wrong
 * results. GoalChime alone remembers earlier calls.
 */
#include "core/practice_days/practice_days.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace practice_days {

using namespace std::chrono;

namespace {

// The length is checked first, so a short text gives nothing instead of a read past its end; signs
// and blanks are no digits.
std::optional<int> Digits(std::string_view text, std::size_t from, std::size_t count)
{
    if (text.size() < from + count)
        return std::nullopt;
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<Day> StartDay(std::string_view startedAt)
{
    const auto year = Digits(startedAt, 0, 4);
    const auto month = Digits(startedAt, 5, 2);
    const auto day = Digits(startedAt, 8, 2);
    // A day was parsed only from a text of at least ten characters, so the tests in front make
    // indexes 4 and 7 valid.
    if (!year || !month || !day || startedAt[4] != '-' || startedAt[7] != '-')
        return std::nullopt;
    const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                              std::chrono::day{static_cast<unsigned>(*day)}};
    // Digits alone admit dates such as 2026-02-30; those are dropped before the conversion to a
    // day count.
    if (!date.ok())
        return std::nullopt;
    return Day{date};
}

Day LocalDay(system_clock::time_point now)
{
    const std::time_t time = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&time, &local);
    return Day{year_month_day{std::chrono::year{local.tm_year + 1900},
                              std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                              std::chrono::day{static_cast<unsigned>(local.tm_mday)}}};
}

std::string IsoDate(Day day)
{
    const year_month_day date{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::vector<DayTotal> DailyTotals(const std::vector<PracticedTraining>& trainings)
{
    std::vector<DayTotal> days;
    days.reserve(trainings.size());
    for (const PracticedTraining& training : trainings) {
        // Negative seconds count as 0, yet such a training still makes its day a practised one.
        if (const auto day = StartDay(training.startedAt))
            days.push_back({*day, std::max<std::int64_t>(training.seconds, 0), 1});
    }
    std::stable_sort(days.begin(), days.end(), [](const DayTotal& a, const DayTotal& b) { return a.day < b.day; });
    std::vector<DayTotal> merged;
    for (const DayTotal& day : days) {
        // Sorting put equal days side by side, so comparing with the last merged entry is enough:
        // 600 s and 300 s on one day become 900 s and 2 trainings.
        if (!merged.empty() && merged.back().day == day.day) {
            merged.back().seconds += day.seconds;
            merged.back().trainings += day.trainings;
        } else {
            merged.push_back(day);
        }
    }
    return merged;
}

Streaks StreaksOf(const std::vector<DayTotal>& days, Day today)
{
    Streaks streaks;
    std::int32_t run = 0;
    std::optional<Day> previous;
    for (const DayTotal& total : days) {
        if (total.day > today)
            break;
        // For days 1, 2, 3 and 5 the run goes 1, 2, 3, 1, so the longest is 3.
        run = previous && total.day - *previous == std::chrono::days{1} ? run + 1 : 1;
        streaks.longest = std::max(streaks.longest, run);
        previous = total.day;
    }
    // The run belongs to the last practised day up to today. If that is day 5 with a run of 1,
    // today 6 gives a current streak of 1 and today 7 gives 0.
    if (previous && (*previous == today || *previous == today - std::chrono::days{1}))
        streaks.current = run;
    return streaks;
}

std::int64_t SecondsOn(const std::vector<DayTotal>& days, Day day)
{
    const auto found =
        std::lower_bound(days.begin(), days.end(), day, [](const DayTotal& total, Day d) { return total.day < d; });
    return found != days.end() && found->day == day ? found->seconds : 0;
}

Text ProgressText(const GoalStatus& status)
{
    return cp1251::FromUtf8("Сегодня " + std::to_string(Minutes(status.secondsToday)) + " из " +
                            std::to_string(status.goalMinutes) + " мин");
}

Text ReachedText(const GoalStatus& status)
{
    return cp1251::FromUtf8("Цель на сегодня достигнута: " + std::to_string(status.goalMinutes) + " мин.");
}

// chimedOn stays, so changing the goal after a chime cannot bring a second one that day.
void GoalChime::GoalChanged() { seenBelowOn.reset(); }

bool GoalChime::Due(Day today, const GoalStatus& status)
{
    if (!status.Set())
        return false;
    if (!status.Reached()) {
        seenBelowOn = today;
        return false;
    }
    // An empty or older seenBelowOn differs from today, so a goal already met at the first look of
    // a day stays silent.
    if (seenBelowOn != today || chimedOn == today)
        return false;
    chimedOn = today;
    return true;
}

CalendarYear CalendarYearEnding(Day today)
{
    // Monday is weekday 1; the last column is today's week.
    const weekday wd{today};
    // c_encoding counts Sunday as 0, so Sunday steps back (0 + 6) % 7 = 6 days and Wednesday, 3,
    // steps back 2.
    const Day monday = today - std::chrono::days{(wd.c_encoding() + 6) % 7};
    return {monday - std::chrono::days{7 * (CalendarYear::Columns - 1)}, today};
}

std::optional<CalendarYear::Cell> CalendarYear::CellOf(Day day) const
{
    if (day < first || day > today)
        return std::nullopt;
    // Since the first day is a Monday, the remainder is the weekday row: a Wednesday in the last
    // week has offset 52 * 7 + 2 = 366, giving column 52, row 2.
    const auto offset = static_cast<std::int32_t>((day - first).count());
    return Cell{offset / 7, offset % 7};
}

std::int32_t TintLevel(std::int64_t seconds, bool practised)
{
    // Whole minutes: under 10, under 20, under 40, more.
    if (!practised)
        return 0;
    // Truncation sets the borders: 599 s is 9 minutes and level 1, 600 s is level 2.
    const std::int64_t minutes = Minutes(seconds);
    if (minutes < 10)
        return 1;
    if (minutes < 20)
        return 2;
    if (minutes < 40)
        return 3;
    return 4;
}

}  // namespace practice_days
