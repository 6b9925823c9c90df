// The speed test and the daily goal through the real main window: where the
// time left and the progress stand, what the window opens, and that the
// window is as before once the test is over.
#include "main_window_fixture.h"

#include "core/history/history_store.h"
#include "core/history/texts.h"
#include "core/practice_days/practice_history.h"
#include "ui/daily_goal/daily_goal_dialog.h"
#include "ui/main/gauge.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Gives the same line whatever is asked for and never runs out, so a test knows which keys are
// right at every moment.
class RepeatedLine : public LineSource {
public:
    std::optional<Text> NextLine(const LineRequest&) override { return W("мама мыла раму"); }
};

class SpeedTestWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Both clocks are built from `now` and move together: the wall clock from midnight UTC
        // 20454 days after the epoch, the steady one from zero. The hook is set before Start(), so
        // the trainings of these tests run on this time alone.
        platform.now = [this] {
            return history::Moment{std::chrono::system_clock::time_point(std::chrono::hours(24 * 20454) + now), steady + now};
        };
        platform.openTestResult = [this](const speed_test::TestReport& report) { results.push_back(report); };
        answers = {QStringLiteral("Тюлимон")};
        Start();
        LetHistoryAnswer();
    }
    void StartTest()
    {
        TestSetup setup;
        // The session only says what has to happen. Perform() carries it out on the window, and
        // without it the labels and the clock would not change.
        Form1->Perform(Form1->Session().StartTest(setup, std::make_unique<RepeatedLine>()));
    }
    // Sets the time and does not add to it: At(1000ms) followed by At(2500ms) stands at 2.5
    // seconds.
    void At(std::chrono::milliseconds time) { now = time; }

    std::chrono::milliseconds now{0};
    std::chrono::steady_clock::time_point steady{};
    std::vector<speed_test::TestReport> results;
};

TEST_F(SpeedTestWindowTest, TheTimeLeftStandsInTheScoresPlaceAndTheResultOpensWhenItIsUp)
{
    Form1->Timer1Timer();
    const QString scoreBefore = Form1->Label6->text();
    StartTest();
    EXPECT_EQ(Form1->Label7->text().toStdString(), "Осталось:");
    EXPECT_EQ(Form1->Label6->text().toStdString(), "1:00");
    EXPECT_FALSE(Form1->TestClock->isActive()) << "the time runs from the first key";

    // The first key falls at 1 second, so the minute runs from there and is up at 61 seconds.
    At(1000ms);
    Type(Form1, QStringLiteral("м"));
    // Wrong for the "а" of "мама". The cursor stays, so the next "а" is right, which gives two
    // right keys and one error.
    Type(Form1, QStringLiteral("о"));
    Type(Form1, QStringLiteral("а"));
    EXPECT_TRUE(Form1->TestClock->isActive());
    EXPECT_EQ(Form1->TestClock->remainingTime() <= 1000, true);
    At(2500ms);
    // These ticks compute speed and score as in any training, but the label belongs to the time
    // left until the test is over.
    Form1->Timer1Timer();
    Form1->Timer1Timer();
    EXPECT_EQ(Form1->Label6->text().toStdString(), "1:00") << "the score waits behind the time";
    // The clock's step is called by hand, so the test need not wait for the real timer. At 2.5
    // seconds 1.5 have passed and 58.5 are left, shown rounded up as 0:59.
    Form1->Perform(Form1->Session().TestClock());
    EXPECT_EQ(Form1->Label6->text().toStdString(), "0:59");

    // Exactly 60 seconds after the first key: the limit itself already ends the test.
    At(61'000ms);
    Form1->Perform(Form1->Session().TestClock());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].user, W("Тюлимон"));
    EXPECT_EQ(results[0].score.counts, (speed_test::TestCounts{2, 1, 0})) << "м, о for а, а";
    EXPECT_EQ(Form1->Label7->text().toStdString(), "Кол-во очков:");
    EXPECT_NE(Form1->Label6->text(), scoreBefore) << "the speed and score the ticks wrote meanwhile";
    EXPECT_FALSE(Form1->Session().TestRuns());
    EXPECT_FALSE(Form1->TestClock->isActive());
}

TEST_F(SpeedTestWindowTest, EscapeEndsTheTestAndLeavesTheWindowOpenAsBefore)
{
    const QImage before = Client();
    StartTest();
    At(1000ms);
    Type(Form1, QStringLiteral("м"));
    // Outside a test Escape closes the window. While one runs it ends only the test, and no result
    // is opened for it.
    QTest::keyClick(Form1, Qt::Key_Escape);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(Form1->Label7->text().toStdString(), "Кол-во очков:");
    // Nothing of the test is left on the screen but a new line.
    const QImage after = Client();
    // Only the part from Label1 down to the bottom is compared. The practice line stands above it
    // and is a new one after the test, so whole images would differ.
    const QRect counters(0, Form1->Label1->y(), after.width(), after.height() - Form1->Label1->y());
    EXPECT_EQ(after.copy(counters), before.copy(counters));
}

class DailyGoalWindowTest : public MainWindowTest {};

TEST_F(DailyGoalWindowTest, WithoutAGoalNothingIsShownAndAGoalSetShowsTodaysProgressBelowTheGauge)
{
    answers = {QStringLiteral("Тюлимон")};
    Start();
    LetHistoryAnswer();
    EXPECT_FALSE(Form1->GoalLabel->isVisible());

    // Has to be set before the command is triggered, which does not return until the dialog is
    // closed.
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TDailyGoalDialog*>(modal);
        ASSERT_TRUE(dialog);
        dialog->GoalBox->setChecked(true);
        dialog->MinutesBox->setValue(15);
        dialog->accept();
    });
    Form1->DailyGoalCommand->trigger();
    EXPECT_TRUE(Form1->GoalLabel->isVisible());
    EXPECT_EQ(Form1->GoalLabel->text().toStdString(), "Сегодня 0 из 15 мин");
    // Below the gauge, clear of it and of the score's caption.
    EXPECT_GE(Form1->GoalLabel->y(), Form1->CGauge1->geometry().bottom() + 1);
    EXPECT_LE(Form1->GoalLabel->geometry().bottom(), Form1->ClientArea()->height() - 1);
    EXPECT_LT(Form1->GoalLabel->geometry().right(), Form1->Label7->x());

    // The window writes the history in the background, so the goal is sure to be in the file only
    // after the flush. The store below then reads it on its own, past the window's copy.
    ASSERT_TRUE(Form1->FlushHistory(5s));
    history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
    EXPECT_EQ(history::UserSetting(store, W("Тюлимон"), practice_days::DailyGoalSetting), "15");
}

TEST_F(DailyGoalWindowTest, TheGoalKeptIsReadForTheUserWithTodaysPractice)
{
    {
        // The store lives in its own block, so it is closed before Start() lets the window open
        // the same file.
        history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Write);
        history::SetUserSetting(store, W("Аня"), practice_days::DailyGoalSetting, "20");
        history::TrainingRecord training;
        training.user = W("Аня");
        training.startedAt = history::LocalIsoTime(std::chrono::system_clock::now());
        training.endedAt = training.startedAt;
        // 750 seconds are 12.5 minutes, and the label counts whole minutes only: 12 of 20. The
        // start is taken from the real clock so that the practice falls on today.
        training.seconds = 12 * 60 + 30;
        training.keys.push_back({'a', 'a', 0, true});
        store.Add(training);
    }
    answers = {QStringLiteral("Аня")};
    Start();
    LetHistoryAnswer();
    EXPECT_TRUE(Form1->GoalLabel->isVisible());
    EXPECT_EQ(Form1->GoalLabel->text().toStdString(), "Сегодня 12 из 20 мин");

    // Another user has no goal: the progress goes.
    answers = {QStringLiteral("Петя")};
    // The label has to follow the user without a restart. If it were left alone, Петя would see
    // the progress of Аня.
    Form1->N7->trigger();
    LetHistoryAnswer();
    EXPECT_FALSE(Form1->GoalLabel->isVisible());
}

}  // namespace
