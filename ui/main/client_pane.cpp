/*
 * Passes paints and resizes on to the two callbacks taken at construction; both are called
 * unchecked, so neither may be empty.
 */
#include "ui/main/client_pane.h"

#include <QPaintEvent>
#include <QPainter>
#include <utility>

namespace {

const QColor SkyBlue(166, 202, 240);

}  // namespace

ClientPane::ClientPane(QWidget* window, Paint paint, std::function<void()> resized)
    : QWidget(window), paint(std::move(paint)), resized(std::move(resized))
{
    setFocusPolicy(Qt::NoFocus);
    // Qt fills the pane with the palette's Window colour before paintEvent, so the callback draws
    // on a blue ground.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, SkyBlue);
    setPalette(colours);
}

void ClientPane::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paint(painter, event->region());
}

void ClientPane::resizeEvent(QResizeEvent*) { resized(); }
