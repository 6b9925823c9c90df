// The main training window: the practice line, the counters, the gauge and
// the menu. It turns Qt's events into calls of the training rules and carries
// out what they answer.
#pragma once

#include "core/training/trainer.h"

#include <QMainWindow>
#include <memory>

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Reads Default.txt; throws AppError when it cannot.
    TForm1();
    ~TForm1() override;

    Trainer& Training() { return *trainer; }

private:
    Random random;
    std::unique_ptr<LineGenerator> generator;
    std::unique_ptr<Trainer> trainer;
};

extern TForm1* Form1;
