/*
 * Reads a user's statistics from the history file on a thread of its own and hands them to the
 * window's thread in two steps: the figures first through `done`, then the outcome of the page
 * check through `checked`, since checking may take longer than reading. ReadStatistics reports
 * trouble inside its result. The thread and the reader share one Shared object, which outlives
 * whichever goes first. Its mutex covers the moment when the reader goes while an answer is being
 * posted.
 */
#include "ui/statistics/statistics_reader.h"

#include "core/history/texts.h"
#include "core/practice_days/practice_history.h"

#include "core/adaptive/history_tallies.h"
#include "core/history/file_state.h"
#include "core/history/page_check.h"

#include <QMetaObject>
#include <algorithm>
#include <mutex>
#include <sqlite3.h>
#include <thread>

StatisticsData ReadStatistics(const std::string& path, const Text& user, history::Pages pages)
{
    StatisticsData data;
    history::HistoryFileState state = history::InspectHistory(path, pages);
    // Only an unreadable file ends here. A problem that still allows reading goes on, and is
    // reported next to the figures at the end.
    if (state.problem && !state.readable) {
        data.problem = state.problem->What();
        data.fileProblem = state.problem;
        data.waitingInFile = state.waiting;
        return data;
    }
    try {
        history::HistoryStore store(path, history::HistoryStore::Access::Read);
        // The transaction makes the queries below see one state of the file, so that totals, lists
        // and the CSV agree even if a training is written meanwhile.
        store.Check(sqlite3_exec(store.Handle(), "BEGIN", nullptr, nullptr, nullptr));
        try {
            data.totals = history::UserTotals(store, user);
            // For a user without trainings the other fields keep their empty defaults.
            if (data.totals.trainings > 0) {
                data.trainings = history::TrainingPoints(store, user, std::nullopt);
                data.keys = history::RecentKeyTallies(store, user, RecentJudgementsPerKey);
                data.letters = TalliesFromHistory(store, user);
                data.confusions = history::Confusions(store, user, ConfusionsShown);
                data.csv = history::TrainingsCsv(store, user);
                data.days = practice_days::DailyTotals(practice_days::PracticedTrainings(store, user));
                data.goalMinutes = practice_days::GoalFromSetting(
                                       history::UserSetting(store, user, practice_days::DailyGoalSetting))
                                       .value_or(0);
                // Collects each mode once, in the order of its first training: modes A, B, A give
                // A and B.
                for (const history::TrainingPoint& training : data.trainings)
                    if (std::none_of(data.modes.begin(), data.modes.end(),
                                     [&](const StatisticsData::OfMode& seen) { return seen.mode == training.mode; }))
                        data.modes.push_back({training.mode, {}, {}});
                // With a single mode its figures would repeat the overall ones, so the split is
                // dropped and the queries below are not run.
                if (data.modes.size() < 2)
                    data.modes.clear();
                for (StatisticsData::OfMode& ofMode : data.modes) {
                    ofMode.totals = history::UserTotals(store, user, ofMode.mode);
                    ofMode.keys = history::RecentKeyTallies(store, user, RecentJudgementsPerKey, ofMode.mode);
                }
            }
        } catch (...) {
            // Ends the transaction before the store goes, then passes the error on to the handler
            // below.
            sqlite3_exec(store.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        sqlite3_exec(store.Handle(), "COMMIT", nullptr, nullptr, nullptr);
    } catch (const history::HistoryError& error) {
        // Fields read before the failure are thrown away, so that a half-filled result does not
        // look complete.
        data = StatisticsData{};
        data.problem = error.What();
    }
    data.waitingInFile = state.waiting;
    // A lock is the reading's business: read again, and said when it lasts.
    if (state.problem && state.problem->What() != history::HistoryError::Problem::Locked)
        data.fileProblem = state.problem;
    return data;
}

void MarkDamaged(StatisticsData& data, const history::HistoryError& damage)
{
    // Starting from an empty result drops the figures, since they came from damaged pages. Only
    // what does not depend on them, the waiting trainings and the writer's note, is carried over.
    StatisticsData marked;
    marked.problem = history::HistoryError::Problem::Damaged;
    marked.fileProblem = damage;
    marked.waitingInFile = data.waitingInFile;
    marked.writerNote = std::move(data.writerNote);
    data = std::move(marked);
}

namespace {

using history::PageCheck;

// The trainer's answer of the pages, where it has one; else the pages are
// checked here (once a process for an unchanged file).
std::optional<history::HistoryError> DamageOf(const std::string& path, const std::shared_ptr<const PageCheck>& pages)
{
    // The trainer's answer gets a limited wait. If none comes in that time, or it is not about the
    // pages, the check runs here instead.
    if (pages)
        if (const std::optional<PageCheck::Answer> answer = pages->Wait(TrainerCheckWait); answer && answer->OfThePages())
            return answer->problem;
    try {
        history::CheckPages(path);
    } catch (const history::HistoryError& error) {
        // Other errors, such as a lock, say nothing about the pages and end as no damage found.
        if (error.What() == history::HistoryError::Problem::Damaged)
            return error;
    }
    return std::nullopt;
}

}  // namespace

// Owned jointly by the reader, its thread and each queued answer, so it stays valid even when an
// answer is delivered after the reader has gone.
struct StatisticsReader::Shared {
    std::mutex mutex;
    QObject* context = nullptr;  // cleared when the reader goes, before the context does
    Done done;
    Checked checked;

    // `answer` on the context's thread, unless the reader has gone.
    template <typename Answer>
    void Hand(std::shared_ptr<Shared> self, Answer answer)
    {
        // The lock is held across the posting, so the destructor cannot clear `context` between
        // the test and its use. The callback itself runs later, without the lock, on the context's
        // thread.
        const std::lock_guard lock(mutex);
        if (context)
            QMetaObject::invokeMethod(
                context, [self = std::move(self), answer = std::move(answer)]() mutable { answer(*self); },
                Qt::QueuedConnection);
    }
};

StatisticsReader::StatisticsReader(QObject* context, std::string path, Text user, StatisticsWrites writes,
                                   Done done, Checked checked)
    : shared(std::make_shared<Shared>())
{
    shared->context = context;
    shared->done = std::move(done);
    // A missing callback is replaced by one that does nothing, so the thread can hand over its
    // last answer without a test.
    shared->checked = checked ? std::move(checked) : [](std::optional<history::HistoryError>) {};
    // Detached: a read waiting for another program's lock must not hold up
    // the window's closing; what it finds then goes nowhere.
    std::thread([shared = shared, path = std::move(path), user = std::move(user), writes = std::move(writes)] {
        if (writes.waitForWrites)
            writes.waitForWrites();
        // The trainer's check, where it has answered already.
        std::optional<PageCheck::Answer> known;
        if (writes.pages)
            known = writes.pages->Wait(std::chrono::milliseconds(0));
        // An answer that is not about the pages counts as none, which leaves the check to be made
        // after the figures are handed over.
        if (known && !known->OfThePages())
            known.reset();
        StatisticsData data = ReadStatistics(path, user, history::Pages::Skip);
        // A problem met while reading is kept; known damage replaces only a result that looked
        // good. The note is set afterwards, so it is there in both cases.
        if (known && known->problem && !data.problem)
            MarkDamaged(data, *known->problem);
        if (writes.waitingNote)
            data.writerNote = writes.waitingNote();
        // The pages are left to check where the statistics could be read.
        const bool checkLater = !known && !data.problem;
        // `checkLater` had to be worked out before this line, because `data` is moved away here.
        shared->Hand(shared, [data = std::move(data)](Shared& self) mutable { self.done(std::move(data)); });
        std::optional<history::HistoryError> damage;
        if (checkLater)
            damage = DamageOf(path, writes.pages);
        // Posted after `done` to the same thread, so it arrives second. It is sent even when no
        // check ran, and then carries no damage.
        shared->Hand(shared, [damage = std::move(damage)](Shared& self) { self.checked(damage); });
    }).detach();
}

StatisticsReader::~StatisticsReader()
{
    // Waits for a posting in progress. Answers already queued still run, but meet the empty
    // callbacks set below; this relies on the reader being destroyed on the context's thread,
    // where they are called.
    const std::lock_guard lock(shared->mutex);
    shared->context = nullptr;
    // The window the answer was for is going: a queued answer must not reach it.
    shared->done = [](StatisticsData) {};
    shared->checked = [](std::optional<history::HistoryError>) {};
}
