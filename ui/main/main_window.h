// The main training window: the practice line, the counters, the gauge and
// the menu. It turns Qt's events into calls of the training rules and carries
// out what they answer.
#pragma once

#include "core/training/trainer.h"

#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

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

    // Test seams: the name dialog (nothing = cancelled) and the blocking
    // pause; unset, the real dialog and a real sleep.
    using NamePrompt = std::function<std::optional<QString>(QWidget* parent, const QString& current)>;
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    void SetNamePrompt(NamePrompt prompt) { namePrompt = std::move(prompt); }
    void SetSleeper(Sleeper pause) { sleeper = std::move(pause); }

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

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    TCGauge* CGauge1 = nullptr;
    QTimer* Timer1 = nullptr;

public slots:
    void N3Click();
    void N5Click();
    void N7Click();
    void N8Click();
    void N4Click();
    void N11Click();
    void N2Click();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    class Client;

    void CreateMenu();
    void CreateControls();
    void PlaceControls();
    Options CurrentOptions() const;
    void Perform(const Effects& effects);
    void Repaint();

    void FormPaint(QPainter& painter);
    void DrawPracticeLine(QPainter& painter, int x, int y, const Text& line);
    int DrawLetterCell(QPainter& painter, const Text& text, const QColor& fillColour, int x, int y, bool isCurrent);
    void DrawBigLetter(QPainter& painter, const Text& text);

    Random random;
    std::unique_ptr<LineGenerator> generator;
    std::unique_ptr<Trainer> trainer;

    QFont CellFont;
    QFont BigLetterFont;
    QFont CellSymbolFont;
    QFont BigSymbolFont;
    QImage trainingOverPicture;  // its transparent colour already left out

    QWidget* client = nullptr;  // a Client
    bool shownBefore = false;
    NamePrompt namePrompt;
    Sleeper sleeper;
};

extern TForm1* Form1;
