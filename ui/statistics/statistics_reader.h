// What "Статистика" shows, read from History.db on a thread of its own, so
// that the window is on the screen at once and never waits for the file (a
// training being written, another trainer's lock, a slow disk).
#pragma once

#include "core/adaptive/letter_weights.h"
#include "core/history/file_state.h"
#include "core/history/history_store.h"
#include "core/history/key_tallies.h"
#include "core/history/statistics.h"
#include "core/practice_days/practice_days.h"
#include "ui/statistics/module/statistics_entry.h"

#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The judgements of each key the keyboard's colours and times are taken from:
// where the learner stands now, not years ago.
inline constexpr int RecentJudgementsPerKey = 1000;
inline constexpr int ConfusionsShown = 30;

struct StatisticsData {
    // Why nothing could be read; unset when the rest holds the statistics.
    std::optional<history::HistoryError::Problem> problem;
    // Why a file that can be read takes no trainings (read-only, a full
    // disk); and the trainings waiting beside it to be written.
    std::optional<history::HistoryError> fileProblem;
    std::int64_t waitingInFile = 0;
    // What the trainer says is waiting, from its writer (Windows-1251).
    Text writerNote;
    history::Totals totals;
    std::vector<history::TrainingPoint> trainings;  // the whole history, oldest first
    std::vector<history::KeyTally> keys;
    std::vector<LetterTally> letters;
    std::vector<history::Confusion> confusions;
    std::string csv;  // what "Сохранить как CSV…" writes, of the same moment
    // The calendar's: the days practised, and the daily goal (0: none).
    std::vector<practice_days::DayTotal> days;
    std::int32_t goalMinutes = 0;
    // Where the user has trained in more than one mode: each mode's own
    // totals and keys, the modes in the order they were first trained.
    struct OfMode {
        std::string mode;  // as stored in trainings.mode
        history::Totals totals;
        std::vector<history::KeyTally> keys;
    };
    std::vector<OfMode> modes;
};

// The file's state first (its pages checked unless told not to, the
// trainings waiting), then everything at once, in one read transaction: the
// parts agree with each other whatever another trainer writes meanwhile.
// Missing history is a problem of its own (Missing); a user without
// trainings has totals of 0.
StatisticsData ReadStatistics(const std::string& path, const Text& user,
                              history::Pages pages = history::Pages::Check);

// What is shown of a file whose pages do not hold together: the sentence
// that says so, and what waits beside it, instead of what could be read.
void MarkDamaged(StatisticsData& data, const history::HistoryError& damage);

// How long the reading waits for the trainer's check of the pages (started
// with the trainer, some seconds on a big file read from the disk) before
// it checks them itself.
inline constexpr std::chrono::seconds TrainerCheckWait{30};

// Reads in the background and hands the data to `done` on the thread of
// `context`, unless the reader has been destroyed by then; destroying it
// never waits. `context` outlives the reader (it holds it). The statistics
// do not wait for the check of the file's pages: where it has not answered
// yet, `checked` gets its answer later, else at once after `done`: the
// Damaged error, or nothing.
class StatisticsReader {
public:
    using Done = std::function<void(StatisticsData)>;
    using Checked = std::function<void(std::optional<history::HistoryError> damage)>;
    StatisticsReader(QObject* context, std::string path, Text user, StatisticsWrites writes, Done done,
                     Checked checked = {});
    ~StatisticsReader();
    StatisticsReader(const StatisticsReader&) = delete;
    StatisticsReader& operator=(const StatisticsReader&) = delete;

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};
