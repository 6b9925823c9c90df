// "Цель на день…" in the main window, and the goal's progress below the
// gauge: the message of the goal reached stands its while, then the
// progress comes back, as it stands by then.
#pragma once

#include "core/session/training_session.h"

#include <QObject>
#include <functional>
#include <string_view>

class CountersPanel;
class MainMenu;
class QTimer;
class QWidget;

class DailyGoalControl : public QObject {
    Q_OBJECT
public:
    // `perform` carries out the session's steps in the window; `placed`
    // places the window's controls again after the label changed.
    DailyGoalControl(QWidget* window, MainMenu& menu, CountersPanel& counters, TrainingSession& session,
                     std::function<void(const Steps&)> perform, std::function<void()> placed);

    // Today's progress, hidden when empty; shown once the message of the
    // goal reached has had its while.
    void ShowProgress(std::string_view text);
    void ShowReached(std::string_view text);

private:
    // The command: the dialog, then the goal kept for the user.
    void Choose();

    QWidget* window;
    CountersPanel& counters;
    TrainingSession& session;
    std::function<void(const Steps&)> perform;
    std::function<void()> placed;
    QTimer* reachedShown = nullptr;  // how long the goal reached is said
    Text progressBehind;  // the progress to show again after it
};
