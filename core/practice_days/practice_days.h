// Practice counted in local days: the minutes of each day, the streaks of
// days practised, the daily goal, and the year of days the calendar shows.
//
// A training belongs to the local day it started, as it was local there and
// then: the history keeps each start as local time with its offset from UTC
// ("2026-12-22T10:00:00+03:00"), and the day is the date written there. A
// later change of time zone or of summer time therefore moves no training
// to another day, and a training over midnight counts whole for the day it
// began.
#pragma once

#include "core/text/text.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace practice_days {

using Day = std::chrono::sys_days;  // a local date, counted as days since 1970-01-01

// The local day of a stored start; nothing for a text that holds no date.
std::optional<Day> StartDay(std::string_view startedAt);
// The local day at `now` by the process's time zone.
Day LocalDay(std::chrono::system_clock::time_point now);
// "2026-12-22".
std::string IsoDate(Day day);

// A training as the days need it.
struct PracticedTraining {
    std::string startedAt;  // as stored
    std::int64_t seconds = 0;
};

struct DayTotal {
    Day day;
    std::int64_t seconds = 0;
    std::int32_t trainings = 0;
    bool operator==(const DayTotal&) const = default;
};

// The days practised, oldest first, each once. Rows without a readable start
// are left out.
std::vector<DayTotal> DailyTotals(const std::vector<PracticedTraining>& trainings);

// Whole minutes, truncated.
inline std::int64_t Minutes(std::int64_t seconds) { return seconds / 60; }

struct Streaks {
    // The days practised in a row up to today; a streak that reached
    // yesterday still stands while today is not over.
    std::int32_t current = 0;
    std::int32_t longest = 0;
    bool operator==(const Streaks&) const = default;
};
// Of days oldest first, each once; days after `today` are not counted.
Streaks StreaksOf(const std::vector<DayTotal>& days, Day today);

// The seconds practised on `day`, 0 when none.
std::int64_t SecondsOn(const std::vector<DayTotal>& days, Day day);

// The daily goal: minutes of practice a day, 0 for none.
struct GoalStatus {
    std::int32_t goalMinutes = 0;
    std::int64_t secondsToday = 0;
    bool Set() const { return goalMinutes > 0; }
    bool Reached() const { return Set() && secondsToday >= std::int64_t{goalMinutes} * 60; }
};
// What the main window shows while a goal is set: «Сегодня 12 из 20 мин».
Text ProgressText(const GoalStatus& status);
// The message when it is reached: «Цель на сегодня достигнута: 20 мин».
Text ReachedText(const GoalStatus& status);

// When the goal's chime is due: the moment today's practice reaches the goal,
// once a day. Only a crossing seen here counts, so that a trainer started
// again on a day whose goal is met already, or a goal set at or below what
// was done today, does not chime.
class GoalChime {
public:
    // A goal set anew: it chimes only once practice crosses it.
    void GoalChanged();
    // The day's status as it stands now; true when the chime is due.
    bool Due(Day today, const GoalStatus& status);

private:
    std::optional<Day> seenBelowOn;
    std::optional<Day> chimedOn;
};

// The year the calendar shows: whole weeks as columns, Monday at the top,
// the last column the week of `today`, 53 columns in all.
struct CalendarYear {
    static constexpr std::int32_t Columns = 53;
    static constexpr std::int32_t Rows = 7;
    Day first;  // the Monday of the first column
    Day today;
    // Column and row of a day within the year, or nothing outside it (before
    // `first` or after `today`).
    struct Cell {
        std::int32_t column;
        std::int32_t row;
    };
    std::optional<Cell> CellOf(Day day) const;
};
CalendarYear CalendarYearEnding(Day today);

// The tint of a day's square: 0 when not practised, else 1 to TintLevels - 1
// by its minutes (a training shorter than a minute is practice too).
inline constexpr std::int32_t TintLevels = 5;
std::int32_t TintLevel(std::int64_t seconds, bool practised);

}  // namespace practice_days
