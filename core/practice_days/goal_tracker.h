// The daily goal as the main window follows it: today's practice from
// History.db (read once per user, off the keystroke path), the trainings kept
// since, and the training in progress; what the progress line shows, and when
// the chime and its message are due.
#pragma once

#include "core/practice_days/practice_days.h"

#include <map>
#include <optional>

namespace practice_days {

class GoalTracker {
public:
    // The user's goal in minutes, 0 for none; a goal set anew chimes only
    // once practice crosses it.
    void SetGoal(std::int32_t minutes);
    std::int32_t Goal() const { return goalMinutes; }

    // Today's trainings are being read for a user (at start, or the name
    // given again): nothing is shown until they are known. Another user's
    // goal chimes for them on a day another chimed already.
    void ReadRequested(bool anotherUser);
    // History.db answered: the seconds of the trainings kept before that
    // started on `day`.
    void StoredSeconds(Day day, std::int64_t seconds);
    // A training ended and was handed to the history after the read was
    // asked for: its start day and seconds.
    void TrainingKept(Day startDay, std::int64_t seconds);

    struct Shown {
        bool visible = false;  // a goal is set and today's practice is known
        Text progress;         // «Сегодня 12 из 20 мин»
        bool chime = false;    // the goal was reached just now
        Text message;          // said with the chime
    };
    // At `today`, with the training in progress started on `runningStart`
    // (nothing when none runs) and its seconds so far.
    Shown At(Day today, std::optional<Day> runningStart, std::int64_t runningSeconds);

private:
    std::int32_t goalMinutes = 0;
    std::optional<std::pair<Day, std::int64_t>> stored;
    bool reading = false;
    std::map<Day, std::int64_t> kept;
    GoalChime chime;
};

}  // namespace practice_days
