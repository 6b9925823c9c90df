// The main window's client area below the menu bar: sky blue, taking no
// focus, painted with antialiasing off where the cells' pixels are fixed
// and with text antialiased. What it paints, and what follows its resizing,
// are the window's.
#pragma once

#include <QWidget>
#include <functional>

class QPainter;
class QRegion;

class ClientPane : public QWidget {
public:
    using Paint = std::function<void(QPainter& painter, const QRegion& dirty)>;
    ClientPane(QWidget* window, Paint paint, std::function<void()> resized);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Paint paint;
    std::function<void()> resized;
};
