// The records window and the ten-place record table behind it.
#pragma once

#include "core/text/text.h"

#include <QDialog>
#include <cstdint>

class TForm3 : public QDialog {
    Q_OBJECT
public:
    // Reads Records.dat; throws AppError when it cannot.
    explicit TForm3(QWidget* parent = nullptr);

    // Offers a finished training to the table and rewrites Records.dat when
    // it takes a place; throws AppError when the file cannot be written.
    void AddResult(const Text& userName, std::int32_t typedCount, std::int32_t elapsedSeconds);

    int ShowModal() { return exec(); }
};

extern TForm3* Form3;
