// Ten years of daily practice (YEARS years, PER_DAY trainings a day, one
// learner) in History.db, then what the calendar of practice days costs with
// it: the trainings read and counted into days and streaks, and the calendar
// laid out and first drawn.
#include "bench/bench.h"

#include "core/history/history_store.h"
#include "core/history/training_log.h"
#include "core/practice_days/practice_history.h"
#include "ui/practice_calendar/practice_calendar.h"

#include <QApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

int CalendarBenchmark(int years, int perDay)
{
    // Must come first: it moves the process into a temporary directory, so the relative History.db
    // name below never touches a real history.
    ShippedDataDirectory directory;
    const Text user = cp1251::FromUtf8("Ученик");
    const auto now = std::chrono::system_clock::now();
    const int days = years * 365;
    FillHistory([&](history::HistoryStore& store) {
        std::mt19937 dice(11);
        std::uniform_int_distribution<int> seconds(30, 1500);
        // Counts down from the oldest day and stops at 1, so the trainings go in by rising date
        // and the last ones start about 24 hours before now.
        for (int day = days; day > 0; --day) {
            for (int t = 0; t < perDay; ++t) {
                history::TrainingRecord training;
                training.user = user;
                // The minute offset gives the trainings of one day different start times.
                const auto at = now - std::chrono::hours(24 * day) + std::chrono::minutes(t);
                training.startedAt = history::LocalIsoTime(at);
                training.endedAt = training.startedAt;
                training.seconds = seconds(dice);
                training.keys.push_back({'a', 'a', 0, true});
                store.Add(training);
            }
        }
    });

    const practice_days::Day today = practice_days::LocalDay(now);
    std::vector<double> readMs, drawMs, totalMs;
    bool drawn = true;
    practice_days::Streaks streaks;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // Opened anew in each run, so the cost of opening the file is part of the reading figure.
        const history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
        const auto totals = practice_days::DailyTotals(practice_days::PracticedTrainings(store, user));
        streaks = practice_days::StreaksOf(totals, today);
        readMs.push_back(MsSince(start));
        // A second clock splits drawing from reading, while totalMs still runs from `start` and
        // covers both.
        const auto paint = std::chrono::steady_clock::now();
        TPracticeCalendar calendar;
        calendar.SetDays(totals, today, 20);
        calendar.resize(calendar.sizeHint());
        calendar.show();
        // Handles the events that show() left pending, so the first layout and paint fall inside
        // the measured time.
        QApplication::processEvents();
        const QImage image = calendar.grab().toImage();
        // One day fewer than filled is accepted, since steps of 24 hours need not match local
        // calendar days when the clocks change: ten years fill 3650 days and need at least 3649.
        drawn = drawn && !image.isNull() && totals.size() >= static_cast<std::size_t>(days - 1);
        drawMs.push_back(MsSince(paint));
        totalMs.push_back(MsSince(start));
    }
    std::printf("calendar: History.db of %d days with %d trainings each (%d trainings); longest streak %d days\n", days,
                perDay, days * perDay, streaks.longest);
    // Median sorts its own copy, so totalMs.front() is still the first run.
    std::printf("calendar: read and counted into days in median %.1f ms, laid out and first drawn in %.1f ms, "
                "together %.1f ms of 5 (the first %.1f ms; target under 100 ms)\n",
                Median(readMs), Median(drawMs), Median(totalMs), totalMs.front());
    // Only a missing image or too few days fails the run; a slow figure does not.
    return drawn ? 0 : 1;
}
