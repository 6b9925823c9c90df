/*
 * Reads a user's trainings from the history database and turns the stored goal text into a checked
 * number of minutes.
 */
#include "core/practice_days/practice_history.h"

#include <charconv>

namespace practice_days {

std::vector<PracticedTraining> PracticedTrainings(const history::HistoryStore& store, const Text& user)
{
    history::Statement query(store, "SELECT started_at, seconds FROM trainings WHERE user = ?1");
    // The name is held as CP1251 in memory and converted to UTF-8 for the comparison.
    query.Bind(1, cp1251::ToUtf8(user));
    std::vector<PracticedTraining> trainings;
    while (query.Step())
        trainings.push_back({query.String(0), query.Int(1)});
    return trainings;
}

std::optional<std::int32_t> GoalFromSetting(const std::optional<std::string>& value)
{
    if (!value || value->empty())
        return std::nullopt;
    std::int32_t minutes = 0;
    const char* end = value->data() + value->size();
    const auto [at, error] = std::from_chars(value->data(), end, minutes);
    // Parsing has to reach the end of the text: "20" gives 20, while "20 min", "0" and "1441" give
    // no goal.
    if (error != std::errc{} || at != end || minutes < 1 || minutes > LongestGoalMinutes)
        return std::nullopt;
    return minutes;
}

}  // namespace practice_days
