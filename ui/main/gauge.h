// The pie gauge of errors: a dark red disc that a red sector fills clockwise
// from 12 o'clock as the value rises towards MaxValue.
#pragma once

#include <QColor>
#include <QWidget>

class TCGauge : public QWidget {
    Q_OBJECT
public:
    explicit TCGauge(QWidget* parent = nullptr);

    int MinValue() const { return minValue; }
    int MaxValue() const { return maxValue; }
    void SetRange(int minimum, int maximum);

    int Progress() const { return progress; }
    // Kept within the range; the gauge redraws only when its whole
    // percentage changes.
    void SetProgress(int value);
    int PercentDone() const;

    QColor ForeColor = Qt::red;
    QColor BackColor = QColor(128, 0, 0);  // clMaroon

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int minValue = 0;
    int maxValue = 100;
    int progress = 0;
};
