/*
 * Plays moments of a learner's day to a GoalTracker and compares what it would show with an exact
 * string. The usual order is to set a goal, request a read, hand over the stored seconds of a day,
 * and then ask At with today, the day the running training started and its seconds so far. Show
 * folds the answer into one text, so a chime that comes early or twice is a plain mismatch. The
 * last test sums a day from a real history store instead.
 */
#include "core/history/history_store.h"
#include "core/practice_days/goal_tracker.h"
#include "core/practice_days/practice_history.h"
#include "stored_trainings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace practice_days;

namespace {

Day D(const char* iso) { return StartDay(iso).value(); }

// What the main window shows at a moment: "" when nothing, else the
// progress, and "!" after it when the chime is due.
std::string Show(GoalTracker& tracker, const char* today, std::optional<const char*> runningStart,
                 std::int64_t runningSeconds)
{
    // The start day is passed apart from today because the two differ after midnight; an empty one
    // means that no training is running.
    const auto shown =
        tracker.At(D(today), runningStart ? std::optional<Day>(D(*runningStart)) : std::nullopt, runningSeconds);
    if (!shown.visible)
        return "";
    return cp1251::ToUtf8(shown.progress) + (shown.chime ? " ! " + cp1251::ToUtf8(shown.message) : "");
}

constexpr const char* Mon = "2026-12-21";
constexpr const char* Tue = "2026-12-22";

TEST(GoalTrackerTest, ShowsTodaysPracticeWithTheTrainingInProgressAndChimesOnceWhenReached)
{
    GoalTracker tracker;
    tracker.SetGoal(20);
    tracker.ReadRequested(true);
    EXPECT_EQ(Show(tracker, Tue, Tue, 30), "") << "today's practice is not known yet";
    tracker.StoredSeconds(D(Tue), 600);
    EXPECT_EQ(Show(tracker, Tue, std::nullopt, 0), "Сегодня 10 из 20 мин");
    // 600 stored and 599 running seconds make 1199, still 19 whole minutes; one second more makes
    // 1200 and the chime falls due.
    EXPECT_EQ(Show(tracker, Tue, Tue, 599), "Сегодня 19 из 20 мин");
    EXPECT_EQ(Show(tracker, Tue, Tue, 600), "Сегодня 20 из 20 мин ! Цель на сегодня достигнута: 20 мин.");
    EXPECT_EQ(Show(tracker, Tue, Tue, 660), "Сегодня 21 из 20 мин");
    // The running training becomes a kept one: 600 + 700 = 1300 seconds, 21 minutes, with no new
    // read and no second chime.
    tracker.TrainingKept(D(Tue), 700);
    EXPECT_EQ(Show(tracker, Tue, std::nullopt, 0), "Сегодня 21 из 20 мин");
}

TEST(GoalTrackerTest, ATrainingBelongsToTheDayItStarted)
{
    GoalTracker tracker;
    tracker.SetGoal(20);
    tracker.ReadRequested(true);
    tracker.StoredSeconds(D(Mon), 1000);
    EXPECT_EQ(Show(tracker, Mon, Mon, 100), "Сегодня 18 из 20 мин");
    // Past midnight the training begun on Monday still counts for Monday.
    EXPECT_EQ(Show(tracker, Tue, Mon, 300), "Сегодня 0 из 20 мин");
    tracker.TrainingKept(D(Mon), 300);
    // Tuesday was last shown at 0, so these 1200 seconds cross the goal and chime even with no
    // training running.
    tracker.TrainingKept(D(Tue), 1200);
    EXPECT_EQ(Show(tracker, Tue, std::nullopt, 0), "Сегодня 20 из 20 мин ! Цель на сегодня достигнута: 20 мин.");
}

TEST(GoalTrackerTest, NoGoalShowsNothingAndAGoalMetBeforeDoesNotChime)
{
    GoalTracker tracker;
    tracker.ReadRequested(true);
    tracker.StoredSeconds(D(Tue), 1500);
    EXPECT_EQ(Show(tracker, Tue, Tue, 0), "");
    tracker.SetGoal(20);
    EXPECT_EQ(Show(tracker, Tue, Tue, 0), "Сегодня 25 из 20 мин");
    tracker.SetGoal(0);
    EXPECT_EQ(Show(tracker, Tue, Tue, 0), "");
}

TEST(GoalTrackerTest, AnotherUsersReadForgetsTheTrainingsKeptBefore)
{
    GoalTracker tracker;
    tracker.SetGoal(20);
    tracker.ReadRequested(true);
    tracker.StoredSeconds(D(Tue), 0);
    tracker.TrainingKept(D(Tue), 900);
    // The new read drops the 900 seconds kept above: nothing shows until the stored seconds
    // arrive, and then 60 of them give 1 minute, not 16.
    tracker.ReadRequested(true);
    EXPECT_EQ(Show(tracker, Tue, std::nullopt, 0), "");
    tracker.StoredSeconds(D(Tue), 60);
    EXPECT_EQ(Show(tracker, Tue, std::nullopt, 0), "Сегодня 1 из 20 мин");
}

TEST(GoalTrackerTest, EachUserHearsTheirOwnChimeOnceADay)
{
    GoalTracker tracker;
    tracker.SetGoal(20);
    tracker.ReadRequested(true);
    tracker.StoredSeconds(D(Tue), 1100);
    EXPECT_EQ(Show(tracker, Tue, Tue, 0), "Сегодня 18 из 20 мин");
    EXPECT_EQ(Show(tracker, Tue, Tue, 100), "Сегодня 20 из 20 мин ! Цель на сегодня достигнута: 20 мин.");

    // Another learner on the same trainer, the same day.
    tracker.ReadRequested(true);
    tracker.StoredSeconds(D(Tue), 0);
    EXPECT_EQ(Show(tracker, Tue, Tue, 0), "Сегодня 0 из 20 мин");
    EXPECT_EQ(Show(tracker, Tue, Tue, 1200), "Сегодня 20 из 20 мин ! Цель на сегодня достигнута: 20 мин.");

    // The same name given again: met already, and a goal raised after its
    // chime chimes no more that day.
    tracker.ReadRequested(false);
    // After a read requested with false the earlier chime is still remembered, so crossing the
    // raised goal at 1200 + 600 = 1800 seconds stays silent.
    tracker.StoredSeconds(D(Tue), 1200);
    EXPECT_EQ(Show(tracker, Tue, std::nullopt, 0), "Сегодня 20 из 20 мин");
    tracker.SetGoal(30);
    EXPECT_EQ(Show(tracker, Tue, Tue, 0), "Сегодня 20 из 30 мин");
    EXPECT_EQ(Show(tracker, Tue, Tue, 600), "Сегодня 30 из 30 мин");
}

TEST(StoredSecondsOnTest, SumsTheTrainingsOfTheLocalDateWhateverTheOffset)
{
    WorkingDirectory dir;
    // The lengths are powers of ten, so a sum tells which trainings were counted: 110 is 10 + 100,
    // the user's two with the 22nd as written date, though the second began on the 23rd in UTC.
    StoreTrainings({{"Тюлимон", "2026-12-21T23:59:59+03:00", 1},
                    {"Тюлимон", "2026-12-22T00:00:00+03:00", 10},
                    {"Тюлимон", "2026-12-22T23:30:00-05:00", 100},
                    {"Тюлимон", "2026-12-23T00:00:00+03:00", 1000},
                    {"Аня", "2026-12-22T10:00:00+03:00", 10000}});
    const history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
    EXPECT_EQ(StoredSecondsOn(store, W("Тюлимон"), D("2026-12-22")), 110);
    EXPECT_EQ(StoredSecondsOn(store, W("Тюлимон"), D("2026-12-24")), 0);
}

}  // namespace
