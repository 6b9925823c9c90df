// The on-screen keyboard docked along the bottom of the screen.
#pragma once

#include "core/text/text.h"

#include <QWidget>

class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // Lights the key of `text` (one character) and repaints at once.
    void HighlightKey(const Text& text);
};

extern TForm4* Form4;
