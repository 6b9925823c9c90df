// "Проверка скорости…" in the main window: the dialog, showing again the
// choice made before, the material it names (real words of the letters
// learnt, or a passage of a text on the shelf not typed yet), and the clock
// that changes the time left while the test's time runs.
#pragma once

#include "core/session/training_session.h"
#include "ui/speed_test/speed_test_dialog.h"

#include <QObject>
#include <functional>

class MainMenu;
class QTimer;
class QWidget;
class TextShelf;

class SpeedTestControl : public QObject {
    Q_OBJECT
public:
    // `perform` carries out the session's steps in the window.
    SpeedTestControl(QWidget* window, MainMenu& menu, TrainingSession& session, TextShelf& texts,
                     std::function<void(const Steps&)> perform);

    // Set to fire when the time left next changes; stopped without a test
    // whose time runs. After every event's steps.
    void ScheduleClock();
    QTimer* Clock() const { return clock; }

private:
    // The command: the dialog, then the test in place of the training.
    void Choose();

    QWidget* window;
    const MainMenu& menu;
    TrainingSession& session;
    TextShelf& texts;
    std::function<void(const Steps&)> perform;
    QTimer* clock = nullptr;
    TestChoice lastChoice;
};
