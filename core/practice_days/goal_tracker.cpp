#include "core/practice_days/goal_tracker.h"

namespace practice_days {

void GoalTracker::SetGoal(std::int32_t minutes)
{
    goalMinutes = std::max(minutes, 0);
    chime.GoalChanged();
}

void GoalTracker::ReadRequested(bool anotherUser)
{
    reading = true;
    stored.reset();
    kept.clear();
    // The same user's chime stays once a day; a goal met already when the
    // read comes never chimes, so nobody hears it twice.
    if (anotherUser)
        chime = GoalChime{};
    else
        chime.GoalChanged();
}

void GoalTracker::StoredSeconds(Day day, std::int64_t seconds)
{
    reading = false;
    stored = {day, seconds};
}

void GoalTracker::TrainingKept(Day startDay, std::int64_t seconds) { kept[startDay] += std::max<std::int64_t>(seconds, 0); }

GoalTracker::Shown GoalTracker::At(Day today, std::optional<Day> runningStart, std::int64_t runningSeconds)
{
    Shown shown;
    if (goalMinutes == 0 || reading || !stored)
        return shown;
    // A day after the one read had nothing stored yet when the read was made.
    if (today < stored->first)
        return shown;
    std::int64_t seconds = today == stored->first ? stored->second : 0;
    if (const auto found = kept.find(today); found != kept.end())
        seconds += found->second;
    if (runningStart == today)
        seconds += std::max<std::int64_t>(runningSeconds, 0);
    const GoalStatus status{goalMinutes, seconds};
    shown.visible = true;
    shown.progress = ProgressText(status);
    shown.chime = chime.Due(today, status);
    if (shown.chime)
        shown.message = ReachedText(status);
    return shown;
}

}  // namespace practice_days
