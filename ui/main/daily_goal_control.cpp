/*
 * Shows the day's goal progress through the counters panel and lets a timed message take its
 * place. The running single-shot timer is the only sign that a message stands: until it fires, new
 * progress is stored but not shown. Every change of the label is followed by the placed callback,
 * so the window can lay itself out again.
 */
#include "ui/main/daily_goal_control.h"

#include "ui/daily_goal/daily_goal_dialog.h"
#include "ui/main/counters_panel.h"
#include "ui/main/main_menu.h"

#include <QAction>
#include <QTimer>
#include <utility>

namespace {

// How long the message of the goal reached stands in place of the progress.
constexpr int GoalMessageMs = 8000;

}  // namespace

DailyGoalControl::DailyGoalControl(QWidget* window, MainMenu& menu, CountersPanel& counters,
                                   TrainingSession& session, std::function<void(const Steps&)> perform,
                                   std::function<void()> placed)
    : QObject(window), window(window), counters(counters), session(session), perform(std::move(perform)),
      placed(std::move(placed))
{
    reachedShown = new QTimer(this);
    reachedShown->setSingleShot(true);
    connect(reachedShown, &QTimer::timeout, this, [this] {
        this->counters.ShowGoal(progressBehind);
        this->placed();
    });
    connect(menu.DailyGoalCommand, &QAction::triggered, this, &DailyGoalControl::Choose);
}

void DailyGoalControl::ShowProgress(std::string_view text)
{
    // Held as a Text of its own, because the view's characters may be gone when the timer fires.
    progressBehind = Text(text);
    if (!reachedShown->isActive()) {
        counters.ShowGoal(progressBehind);
        placed();
    }
}

void DailyGoalControl::ShowReached(std::string_view text)
{
    counters.ShowGoal(text, true);
    placed();
    // Starting a running timer restarts it, so a second message gets its full 8000 ms.
    reachedShown->start(GoalMessageMs);
}

void DailyGoalControl::Choose()
{
    TDailyGoalDialog dialog(session.DailyGoal(), window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    perform(session.SetDailyGoal(dialog.Minutes()));
}
