// The desktop the main window trains on: the training's platform (clocks,
// sound, pause, History.db) and the two windows a test replaces, the name
// dialog and "Статистика". DesktopPlatform is the real one.
#pragma once

#include "core/history/history_writer.h"
#include "core/session/platform.h"
#include "core/speed_test/test_report.h"
#include "ui/statistics/module/statistics_entry.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

class TrainerPlatform : public TrainingPlatform {
public:
    // The name dialog; nothing when it was cancelled.
    virtual std::optional<QString> AskName(QWidget* parent, const QString& current) = 0;
    // "Статистика" for `user`.
    virtual void OpenStatistics(QWidget* parent, const Text& user) = 0;
    // The result window of a speed test, modal.
    virtual void OpenTestResult(QWidget* parent, const speed_test::TestReport& report) = 0;
    // Called on the GUI thread whenever History.db has answered a question
    // of ReadLetterTallies.
    virtual void WhenStorageAnswers(std::function<void()> answered) = 0;

    // The texts' store calls; `done` runs on the GUI thread, with nothing
    // (no texts) where History.db cannot be used. Without a history: none.
    virtual void RememberText(history::TextToRemember, std::function<void(std::optional<history::TextPlace>)> done)
    {
        done(std::nullopt);
    }
    virtual void ReadUserTexts(const Text&, std::function<void(std::vector<history::StoredText>)> done) { done({}); }
    // Called on the GUI thread whenever the trainings waiting to be written
    // into History.db change: the note to show, empty when none wait.
    virtual void WhenHistoryNoteChanges(std::function<void(const Text& note)>) {}
    // For leaving the program where no destructor runs: waits at most
    // `limit`, then keeps what is not written among the waiting trainings.
    virtual bool FinishHistory(std::chrono::milliseconds limit) { return WaitForHistory(limit); }
    // Checks History.db's pages now, in the background, rather than when the
    // first training is written or "Статистика" first opens.
    virtual void CheckHistoryAhead() {}
};

// For the end-to-end run: with STUKOTEI_CLOCK=wall in the environment the
// steady clock the session reads follows the wall clock, which the run holds
// still with libfaketime and moves on when it says, so that a speed test's
// minute passes in a step and its figures are known to the millisecond. Qt's
// timers and every wait keep the real clocks.
inline constexpr const char* ClockVariable = "STUKOTEI_CLOCK";

class DesktopPlatform : public TrainerPlatform {
public:
    DesktopPlatform();
    ~DesktopPlatform() override;

    // Both clocks; the steady one follows the wall clock under STUKOTEI_CLOCK=wall.
    history::Moment Now() override;
    void Pause(std::chrono::milliseconds length) override;
    void Play(SoundId sound, bool toEnd) override;
    void KeepTraining(history::TrainingRecord training) override;
    bool WaitForHistory(std::chrono::milliseconds limit) override;
    // On a thread of its own: a History.db locked by another program holds
    // up nothing but the answer.
    std::future<std::vector<LetterTally>> ReadLetterTallies(const Text& user) override;
    std::future<std::vector<speed_test::StoredTest>> ReadTests(const Text& user) override;
    std::future<DailyPractice> ReadDailyPractice(const Text& user, practice_days::Day day) override;
    void KeepDailyGoal(const Text& user, std::int32_t minutes) override;

    std::optional<QString> AskName(QWidget* parent, const QString& current) override;
    void OpenStatistics(QWidget* parent, const Text& user) override;
    void OpenTestResult(QWidget* parent, const speed_test::TestReport& report) override;
    // What "Статистика" asks of the writer, on its reading thread: to wait
    // for the training just ended (opening the window waits for nothing),
    // and what is still waiting to be written.
    StatisticsWrites StatisticsWritesOf() const;
    void WhenStorageAnswers(std::function<void()> answered) override;
    void KeepTextPosition(std::int64_t textId, std::int64_t position) override;
    void RememberText(history::TextToRemember text,
                      std::function<void(std::optional<history::TextPlace>)> done) override;
    void ReadUserTexts(const Text& user, std::function<void(std::vector<history::StoredText>)> done) override;
    void WhenHistoryNoteChanges(std::function<void(const Text& note)> changed) override;
    bool FinishHistory(std::chrono::milliseconds limit) override { return writer->Finish(limit); }
    void CheckHistoryAhead() override;

private:
    struct Listener;
    // Runs `read` on a thread of its own once the trainings ended so far are
    // written, and tells the listener on the GUI thread when it has answered.
    template <typename T, typename Read>
    std::future<T> ReadAside(Read read);
    // Shared with the readers still running when the window goes.
    std::shared_ptr<history::HistoryWriter> writer;
    std::shared_ptr<Listener> listener;
    bool steadyFollowsWall = false;
};
