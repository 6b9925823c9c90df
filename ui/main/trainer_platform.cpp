/*
 * Joins the trainer's window to the clocks, the sound, the dialogs and History.db. Writes go to
 * one shared HistoryWriter, while the three reads open the history on detached threads of their
 * own, after giving the writer a limited time to finish. Answers and state changes arise off the
 * GUI thread and come back as queued calls on the application object. The Listener holds the
 * window's two callbacks under a mutex and is shared with those threads, so a late answer still
 * finds it after the platform has gone.
 */
#include "ui/main/trainer_platform.h"

#include "core/adaptive/history_tallies.h"
#include "core/history/file_state.h"
#include "core/history/texts.h"
#include "core/practice_days/practice_history.h"
#include "core/speed_test/test_history.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/main/name_dialog.h"
#include "ui/main/statistics_opener.h"
#include "ui/main/test_result_opener.h"
#include "platform/sound/sound.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <QMetaObject>
#include <mutex>
#include <thread>

struct DesktopPlatform::Listener {
    std::mutex mutex;
    std::function<void()> answered;
    std::function<void(const Text&)> historyNote;
};

// The callback given to the writer holds the listener and not `this`, so it can still run while
// the platform is being destroyed.
DesktopPlatform::DesktopPlatform()
    : writer(std::make_shared<history::HistoryWriter>()), listener(std::make_shared<Listener>()),
      steadyFollowsWall(qEnvironmentVariable(ClockVariable) == QLatin1String("wall"))
{
    // The writer tells on its own thread; the window hears on its own.
    writer->OnStateChange([listener = listener](const history::HistoryWriter::State& state) {
        // The note is made here, on the writer's thread, and travels by value, so the queued call
        // shows the state as it was at this change.
        const Text note = history::WaitingNote(state.waiting, state.problem);
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application,
                [listener, note] {
                    std::function<void(const Text&)> changed;
                    {
                        // The callback is copied under the lock and called after it is released.
                        // Called inside, a callback that registers another one would lock the same
                        // non-recursive mutex twice.
                        std::lock_guard lock(listener->mutex);
                        changed = listener->historyNote;
                    }
                    if (changed)
                        changed(note);
                },
                Qt::QueuedConnection);
    });
}

DesktopPlatform::~DesktopPlatform()
{
    // Calls already queued keep the listener alive and look up their callback when they run.
    // Emptying both here makes them do nothing instead of reaching into a window that may be gone.
    std::lock_guard lock(listener->mutex);
    listener->answered = nullptr;
    listener->historyNote = nullptr;
}

history::Moment DesktopPlatform::Now()
{
    history::Moment now = history::Moment::Now();
    // The wall clock's time since its epoch becomes the steady reading: a wall clock standing at
    // 1000.5 s gives a steady time point of 1000.5 s, so moving the wall on by 60 s moves both by
    // 60 s. The cast is needed because the two clocks may count in different units.
    if (steadyFollowsWall)
        now.steady = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(now.wall.time_since_epoch()));
    return now;
}

void DesktopPlatform::Pause(std::chrono::milliseconds length) { std::this_thread::sleep_for(length); }

void DesktopPlatform::Play(SoundId sound, bool toEnd)
{
    if (toEnd)
        Sound::Instance().PlayToEnd(sound);
    else
        Sound::Instance().Play(sound);
}

void DesktopPlatform::KeepTraining(history::TrainingRecord training) { writer->Submit(std::move(training)); }

bool DesktopPlatform::WaitForHistory(std::chrono::milliseconds limit) { return writer->Flush(limit); }

template <typename T, typename Read>
std::future<T> DesktopPlatform::ReadAside(Read read)
{
    // The future comes from a promise and not from std::async, whose future would wait for the
    // thread when destroyed. One dropped before its answer therefore holds up nobody.
    auto answer = std::make_shared<std::promise<T>>();
    std::future<T> future = answer->get_future();
    // A weak pointer, so that a slow read does not keep the writer alive. It is held strongly just
    // for the Flush; with the writer gone, or the time limit passed, the read goes ahead with what
    // History.db then holds.
    std::weak_ptr<history::HistoryWriter> written = writer;
    std::thread([answer, written, read = std::move(read), listener = listener] {
        if (const auto writing = written.lock())
            writing->Flush(WaitForEndedTrainings);
        // A failed read also travels through the future, whose get() throws it again. The promise
        // is settled before the call below is queued, so whoever is told finds the answer ready,
        // on failure as on success.
        try {
            answer->set_value(read());
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application,
                [listener] {
                    std::function<void()> answered;
                    {
                        std::lock_guard lock(listener->mutex);
                        answered = listener->answered;
                    }
                    if (answered)
                        answered();
                },
                Qt::QueuedConnection);
    }).detach();
    return future;
}

std::future<std::vector<LetterTally>> DesktopPlatform::ReadLetterTallies(const Text& user)
{
    return ReadAside<std::vector<LetterTally>>([user] { return TalliesFromHistory(history::HistoryFileName, user); });
}

std::future<std::vector<speed_test::StoredTest>> DesktopPlatform::ReadTests(const Text& user)
{
    return ReadAside<std::vector<speed_test::StoredTest>>([user] {
        try {
            const history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
            return speed_test::StoredTests(store, user);
        } catch (const history::HistoryError& error) {
            // No history yet: no earlier tests. Any other trouble leaves them unknown.
            if (error.What() == history::HistoryError::Problem::Missing)
                return std::vector<speed_test::StoredTest>{};
            throw;
        }
    });
}

// Starts from zero minutes and zero seconds, which is what a missing History.db gives. A goal that
// was never set also reads as 0; other history errors reach the caller through the future.
std::future<DailyPractice> DesktopPlatform::ReadDailyPractice(const Text& user, practice_days::Day day)
{
    return ReadAside<DailyPractice>([user, day] {
        DailyPractice practice{0, day, 0};
        try {
            const history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
            practice.goalMinutes =
                practice_days::GoalFromSetting(history::UserSetting(store, user, practice_days::DailyGoalSetting))
                    .value_or(0);
            practice.seconds = practice_days::StoredSecondsOn(store, user, day);
        } catch (const history::HistoryError& error) {
            if (error.What() != history::HistoryError::Problem::Missing)
                throw;
        }
        return practice;
    });
}

void DesktopPlatform::KeepDailyGoal(const Text& user, std::int32_t minutes)
{
    // Zero or less erases the setting, which ReadDailyPractice then reports as 0. A goal of 25 is
    // stored as the text "25".
    if (minutes > 0)
        writer->SetUserSetting(user, practice_days::DailyGoalSetting, std::to_string(minutes));
    else
        writer->EraseUserSetting(user, practice_days::DailyGoalSetting);
}

std::optional<QString> DesktopPlatform::AskName(QWidget* parent, const QString& current)
{
    return AskNameInDialog(parent, current);
}

void DesktopPlatform::OpenStatistics(QWidget* parent, const Text& user)
{
    // The window takes the answer of the check begun at the start; nothing
    // more where it has been given.
    writer->CheckAhead();
    ::OpenStatistics(parent, *Form4, history::HistoryFileName, user, StatisticsWritesOf());
}

StatisticsWrites DesktopPlatform::StatisticsWritesOf() const
{
    // The closures may outlive this platform, so they hold the writer weakly: once it is gone the
    // wait returns at once and the note is empty.
    std::weak_ptr<history::HistoryWriter> written = writer;
    StatisticsWrites writes;
    writes.waitForWrites = [written] {
        if (const auto writing = written.lock())
            writing->Flush(WaitForEndedTrainings);
    };
    writes.waitingNote = [written] {
        const auto writing = written.lock();
        if (!writing)
            return std::string();
        // One snapshot supplies both the count and the problem, so the note does not mix two
        // states.
        const history::HistoryWriter::State state = writing->CurrentState();
        return history::WaitingNote(state.waiting, state.problem);
    };
    writes.pages = writer->Pages();
    return writes;
}

void DesktopPlatform::CheckHistoryAhead() { writer->CheckAhead(); }

void DesktopPlatform::OpenTestResult(QWidget* parent, const speed_test::TestReport& report)
{
    ::OpenTestResult(parent, report);
}

// There is one slot, so a new callback replaces the earlier one. It serves all three reads and
// does not say which has answered; the futures tell that. An answer already queued goes to the
// callback in place when it is delivered.
void DesktopPlatform::WhenStorageAnswers(std::function<void()> answered)
{
    std::lock_guard lock(listener->mutex);
    listener->answered = std::move(answered);
}

void DesktopPlatform::KeepTextPosition(std::int64_t textId, std::int64_t position)
{
    writer->SaveTextPosition(textId, position);
}

namespace {

// The writer answers on its own thread; the answer is handed to the GUI
// thread's event loop.
template <typename Answer>
std::function<void(Answer)> OnGuiThread(std::function<void(Answer)> done)
{
    // Unlike the listener's callbacks, `done` is carried by the call itself and is not cleared by
    // the destructor, so what it captures must allow for running after the platform has gone.
    // Without an application object the answer is dropped.
    return [done = std::move(done)](Answer answer) {
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [done, answer = std::move(answer)] { done(answer); }, Qt::QueuedConnection);
    };
}

}  // namespace

void DesktopPlatform::RememberText(history::TextToRemember text,
                                   std::function<void(std::optional<history::TextPlace>)> done)
{
    writer->RememberText(std::move(text), OnGuiThread(std::move(done)));
}

void DesktopPlatform::ReadUserTexts(const Text& user, std::function<void(std::vector<history::StoredText>)> done)
{
    writer->ReadUserTexts(user, OnGuiThread(std::move(done)));
}

void DesktopPlatform::WhenHistoryNoteChanges(std::function<void(const Text& note)> changed)
{
    std::lock_guard lock(listener->mutex);
    listener->historyNote = std::move(changed);
}
