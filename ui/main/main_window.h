// The main training window: the practice line, the counters, the gauge and
// the menu. It turns Qt's events into calls of the training rules and carries
// out what they answer.
#pragma once

#include "core/adaptive/letter_weights.h"
#include "core/hints/key_hints.h"
#include "core/history/history_writer.h"
#include "core/history/training_log.h"
#include "core/training/trainer.h"

#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <QRegion>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HintBox;
class QAction;
class QLabel;
class QPainter;
class QTimer;
class TCGauge;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Reads Default.txt; throws AppError when it cannot.
    TForm1();
    ~TForm1() override;

    Trainer& Training() { return *trainer; }

    // The client area below the menu bar, where all drawing happens.
    QWidget* ClientArea() const { return client; }
    // The window's outer width, frame included, which centres the big letter
    // and the end picture.
    int OuterWidth() const;

    void AskUserName();
    // Makes the end-of-training picture, which takes a while, now rather
    // than when the first training ends; for a moment the user is busy.
    void PrepareTrainingOverPicture() { TrainingOverPicture(); }

    // Test seams: the name dialog (nothing = cancelled), the blocking pause
    // and the sounds (asked for only while "Звук" is ticked); unset, the real
    // dialog, a real sleep and the sound device.
    using NamePrompt = std::function<std::optional<QString>(QWidget* parent, const QString& current)>;
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    using SoundPlayer = std::function<void(SoundId sound, bool toEnd)>;
    void SetNamePrompt(NamePrompt prompt) { namePrompt = std::move(prompt); }
    void SetSleeper(Sleeper pause) { sleeper = std::move(pause); }
    void SetSoundPlayer(SoundPlayer play) { soundPlayer = std::move(play); }
    // The clocks the history's times come from; unset, the system's.
    using Clock = std::function<history::Moment()>;
    void SetClock(Clock now) { clock = std::move(now); }
    // What "Статистика" opens; unset, the window from its module.
    using StatisticsOpener = std::function<void()>;
    void SetStatisticsOpener(StatisticsOpener open) { statisticsOpener = std::move(open); }
    // Hands the training in progress to the history writer, as leaving the
    // program does; touches no window, so that it may run once the display
    // is gone.
    void KeepTrainingInProgress();
    // Waits at most `limit` for the trainings ended so far to be in History.db.
    bool FlushHistory(std::chrono::milliseconds limit) { return historyWriter.Flush(limit); }
    // Where the weak letters are judged from: the user's recent history.
    void SetLetterTallies(TallySource source) { letterTallies = std::move(source); }

    Text UserName;

    QAction* N1 = nullptr;  // "Настройка"
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    QAction* N10 = nullptr;  // "Справка"
    QAction* N11 = nullptr;
    QAction* N12 = nullptr;
    QAction* RussianLayoutOption = nullptr;  // "ЙЦУКЕН на любой раскладке"
    QAction* WeakLettersOption = nullptr;  // "Упражнения на трудные буквы"
    QAction* StatisticsCommand = nullptr;  // "Статистика", after "Рекорды"

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* WeakLettersLabel = nullptr;  // the drilled letters, above the line
    TCGauge* CGauge1 = nullptr;
    QTimer* Timer1 = nullptr;
    HintBox* Hints = nullptr;

public slots:
    void N3Click();
    void N5Click();
    void N7Click();
    void N8Click();
    void N4Click();
    void N11Click();
    void N2Click();
    void ShowStatistics();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    class Client;

    // One thing FormPaint draws of the training: a letter cell, the big
    // letter or the end picture, and every pixel its drawing may touch.
    struct PictureItem {
        enum class Kind { Cell, BigLetter, TrainingOver };
        Kind kind = Kind::Cell;
        Text text;             // the character of a cell or of the big letter
        bool current = false;  // the framed cell
        QPoint at;             // the cell's corner, the frame's or the picture's
        QRect area;
        bool operator==(const PictureItem&) const = default;
    };
    using Picture = std::vector<PictureItem>;

    // A character as a cell or the big letter draws it, measured.
    struct Glyph {
        QString text;
        const QFont* font = nullptr;
        int width = 0;   // the box: the character's extent plus 4
        int height = 0;
        int ascent = 0;
        QRect ink;       // relative to the box, a pixel of antialiasing around
    };

    void CreateMenu();
    void CreateControls();
    void PlaceControls();
    Options CurrentOptions() const;
    void StartTraining(EndReason ending);
    void TakeWeakLetters();
    void ShowDrilledLetters();
    void Perform(const Effects& effects);
    void PlaySound(SoundId sound, bool toEnd);
    void Repaint();
    void ShowHints();

    // Where everything FormPaint draws for the state lies.
    Picture PictureNow() const;
    const QImage& TrainingOverPicture() const;
    void LayOutPracticeLine(Picture& picture, int x, int y, const Text& line) const;
    static QRegion ChangedArea(const Picture& before, const Picture& after);
    static QRect Reach(const QRect& area);
    Glyph Measure(const Text& text, const QFont& font, const QFont& symbolFont) const;
    const Glyph& CellGlyph(const Text& text) const;

    // Draws the items of the picture that reach into `dirty`, in order.
    void FormPaint(QPainter& painter, const QRegion& dirty);
    int DrawLetterCell(QPainter& painter, const Text& text, const QColor& fillColour, int x, int y, bool isCurrent);
    void DrawBigLetter(QPainter& painter, const Text& text, int bx);

    Random random;
    std::unique_ptr<LineGenerator> generator;
    std::unique_ptr<Trainer> trainer;

    QFont CellFont;
    QFont BigLetterFont;
    QFont CellSymbolFont;
    QFont BigSymbolFont;
    mutable QImage trainingOverPicture;  // its transparent colour already left out; made once
    mutable QPoint trainingOverOffset;   // of what is kept of it, from its top left
    mutable std::array<std::optional<Glyph>, 256> cellGlyphs;  // by byte, measured on first use

    // What the last repaint put on the screen, so that the next one paints
    // only what differs; unknown while the window is hidden, as showing it
    // paints everything. Every change of the training is followed by a
    // repaint, so whatever else paints the window paints this picture too.
    Picture onScreen;
    bool onScreenKnown = false;
    bool typedCountStale = false;  // the count is marked for painting but not yet on the screen

    QWidget* client = nullptr;  // a Client
    KeyHints keyHints;
    bool shownBefore = false;
    NamePrompt namePrompt;
    Sleeper sleeper;
    SoundPlayer soundPlayer;
    Clock clock;
    StatisticsOpener statisticsOpener;
    history::TrainingLog trainingLog;  // the keys of the training in progress
    history::HistoryWriter historyWriter;
    TallySource letterTallies;
    std::optional<LetterWeights> letterWeights;  // of the training in progress
};

extern TForm1* Form1;
