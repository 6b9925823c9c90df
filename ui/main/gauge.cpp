#include "ui/main/gauge.h"

#include <QPainter>
#include <algorithm>

TCGauge::TCGauge(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);  // on the window colour, like the labels
}

void TCGauge::SetRange(int minimum, int maximum)
{
    minValue = minimum;
    maxValue = std::max(minimum, maximum);
    SetProgress(progress);
    update();
}

int TCGauge::PercentDone() const
{
    const long long span = static_cast<long long>(maxValue) - minValue;
    if (span == 0)
        return 0;
    return static_cast<int>((static_cast<long long>(progress) - minValue) * 100 / span);
}

void TCGauge::SetProgress(int value)
{
    const int before = PercentDone();
    progress = std::clamp(value, minValue, maxValue);
    if (PercentDone() != before)
        update();
}

void TCGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The single border: columns 0 and width-1, rows 0 and height-1.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    // The disc fills the square inside the border; Qt's ellipse outline is
    // one pixel larger than its rectangle, hence the -1.
    const QRect disc = rect().adjusted(1, 1, -2, -2);
    painter.setPen(QPen(ForeColor, 0));
    painter.setBrush(BackColor);
    painter.drawEllipse(disc);

    const int percent = PercentDone();
    if (percent <= 0)
        return;
    painter.setBrush(ForeColor);
    if (percent >= 100) {
        painter.drawEllipse(disc);
        return;
    }
    // Qt counts angles in 1/16 degree, anticlockwise from 3 o'clock.
    constexpr int twelveOClock = 90 * 16;
    painter.drawPie(disc, twelveOClock, -percent * 36 * 16 / 10);
}
