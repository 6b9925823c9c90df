// The practice days and the daily goal as History.db keeps them.
#pragma once

#include "core/history/history_store.h"
#include "core/practice_days/practice_days.h"

#include <optional>
#include <string>

namespace practice_days {

// The user's trainings, every one: their starts and seconds.
// Throws history::HistoryError.
std::vector<PracticedTraining> PracticedTrainings(const history::HistoryStore& store, const Text& user);

// The key of the daily goal in user_settings: whole minutes a day.
inline constexpr const char* DailyGoalSetting = "daily_goal_minutes";
// The goals one can set.
inline constexpr std::int32_t LongestGoalMinutes = 24 * 60;
// The goal a stored value names; nothing (no goal) for a value that is no
// whole number of minutes from 1 to LongestGoalMinutes.
std::optional<std::int32_t> GoalFromSetting(const std::optional<std::string>& value);

}  // namespace practice_days
