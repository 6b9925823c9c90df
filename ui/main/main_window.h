// The main training window, TForm1: the practice line, the counters, the
// gauge and the menu. It hands Qt's events to the training session and
// carries out, in order, the steps the session answers.
#pragma once

#include "core/session/training_session.h"
#include "ui/main/counters_panel.h"
#include "ui/main/history_note.h"
#include "ui/main/key_reader.h"
#include "ui/main/main_menu.h"
#include "ui/main/practice_line_view.h"
#include "ui/main/trainer_platform.h"

#include <QMainWindow>
#include <chrono>
#include <memory>

class DailyGoalControl;
class HintBox;
class QTimer;
class SpeedTestControl;
class TextShelf;

class TForm1 : public QMainWindow, public MainMenu, public CountersPanel {
    Q_OBJECT
public:
    // Reads Default.txt; throws AppError when it cannot. Without a
    // platform, the desktop's; one handed in must outlive the window.
    explicit TForm1(TrainerPlatform* platform = nullptr);
    ~TForm1() override;

    // The client area below the menu bar, where all drawing happens.
    QWidget* ClientArea() const { return client; }
    // The window's outer width, frame included, which centres the big letter
    // and the end picture.
    int OuterWidth() const;

    void AskUserName();
    // Makes the end-of-training picture, which takes a while, now rather
    // than when the first training ends; for a moment the user is busy.
    void PrepareTrainingOverPicture() { lineView->PrepareTrainingOverPicture(); }
    // Checks History.db in the background while the user is busy, so that
    // neither the first training's end nor "Статистика" waits for it.
    void CheckHistoryAhead() { platform.CheckHistoryAhead(); }

    // Hands the training in progress to the history writer, as leaving the
    // program does; touches no window, so that it may run once the display
    // is gone.
    void KeepTrainingInProgress();
    // Waits at most `limit` for the trainings ended so far to be in History.db,
    // then keeps those still not written among the waiting ones (for leaving
    // the program where no destructor runs).
    bool FlushHistory(std::chrono::milliseconds limit) { return platform.FinishHistory(limit); }

    // For tests: the session behind the window, and its steps carried out
    // as if they had come from an event.
    TrainingSession& Session() { return *session; }
    void Perform(const Steps& steps);
    // The line the screen shows.
    const Text& LineShown() const { return lineView->Line(); }

    // The current user: goes into the record table and the history.
    Text UserName;

    QTimer* Timer1 = nullptr;  // the one-second tick of the speed and score
    QTimer* TestClock = nullptr;  // a speed test's next change of the time left (SpeedTestControl's)
    HintBox* Hints = nullptr;  // why keys go wrong, below the line
    TextShelf* Texts = nullptr;  // "Тексты"
    // Trainings waiting to be written into History.db, and why; hidden while none wait.
    HistoryNoteLabel* HistoryNote = nullptr;

public slots:
    // The menu's commands, each named after its item (main_menu.h): a new
    // training, the level dialog, the name asked again, the big letter
    // switched, the records, the about box, leaving.
    void N3Click();
    void N5Click();
    void N7Click();
    void N8Click();
    void N4Click();
    void N11Click();
    void N2Click();
    void ShowStatistics();  // "Статистика"
    void Timer1Timer();     // each tick of Timer1

protected:
    // The first showing asks for the name and starts the first training.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void ConnectMenu();
    void PlaceControls();
    void PlaceNotes();
    void Repaint();
    void ShowHints();
    // Draws the line and hands the gauge its value (FormPaint of the design).
    void FormPaint(QPainter& painter, const QRegion& dirty);

    std::unique_ptr<TrainerPlatform> ownPlatform;
    TrainerPlatform& platform;
    std::unique_ptr<TrainingSession> session;
    QWidget* client = nullptr;  // a ClientPane
    std::unique_ptr<PracticeLineView> lineView;
    HintsShown hintsShown;
    std::int32_t levelShown = 1;  // the level of the line on the screen, for the level dialog
    KeyReader keys;  // the key events read into the keys judged
    bool typedCountStale = false;  // the count is marked for painting but not yet on the screen
    bool shownBefore = false;
    SpeedTestControl* speedTest = nullptr;  // "Проверка скорости…"
    DailyGoalControl* dailyGoal = nullptr;  // "Цель на день…" and the progress
};

extern TForm1* Form1;
