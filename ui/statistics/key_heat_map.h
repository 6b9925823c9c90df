// The keyboard as the on-screen keyboard draws it, every key grey, each letter
// key tinted by its error rate and the slowest keys framed with their times.
#pragma once

#include "core/history/key_tallies.h"

#include <QImage>
#include <QWidget>
#include <vector>

class TForm4;

class KeyHeatMap : public QWidget {
    Q_OBJECT
public:
    // How many of the slowest keys are framed.
    static constexpr int SlowKeysMarked = 5;
    // A key is framed only with this many timed presses (right ones after
    // another key): a median of a few says little, of one nothing.
    static constexpr int LeastTimedPresses = 20;
    // The error rate drawn fully red.
    static constexpr double RedErrorRate = 0.2;

    KeyHeatMap(const TForm4& keyboard, QWidget* parent = nullptr);

    void SetTallies(const std::vector<history::KeyTally>& tallies);
    // The keyboard drawn smaller (or back at 1), for a low screen.
    void SetScale(double scale);
    // The letters framed as slowest, slowest first (Windows-1251, lower case);
    // empty while no key has LeastTimedPresses.
    const Text& SlowestKeys() const { return slowest; }
    // The tint of a key for its error rate.
    static QColor Tint(double errorRate);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage keys;  // the grey keyboard, cut from the on-screen keyboard's picture
    std::vector<history::KeyTally> tallies;
    Text slowest;
    double scale = 1.0;
};
