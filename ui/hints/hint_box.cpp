/*
 * Joins the hints that apply into one text, finds a free area for it and paints it as a bordered
 * note. Show does the choosing and measures through SizeFor, which reads the member text, so that
 * is set before any area is tried. Painting wraps the same text inside the same padding, so
 * measuring and drawing must change together.
 */
#include "ui/hints/hint_box.h"

#include "core/hints/key_hints.h"
#include "ui/shell/fonts.h"

#include <QPainter>
#include <algorithm>

const QString LatinLayoutHint = QStringLiteral(
    "Включена латинская раскладка. Переключите раскладку на русскую или включите «Настройка → ЙЦУКЕН на любой раскладке».");
const QString CapsLockHint = QStringLiteral("Включён Caps Lock.");
const QString OtherHandShiftHint = QStringLiteral("Shift нажимают другой рукой");

namespace {

constexpr int Padding = 4;
// A note's colours, unlike anything else in the window.
const QColor NoteColour(255, 255, 225);
const QColor NoteBorder(0, 0, 0);

}  // namespace

HintBox::HintBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HintBox"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(MakeFont(Face::Tahoma, 13, false));
    hide();
}

QSize HintBox::SizeFor(int width) const
{
    // The height is only a generous limit, so the width alone decides where lines break.
    const QRect inner(0, 0, width - 2 * Padding, 10000);
    // The member needs this-> because the rectangle being declared has the same name.
    const QRect text = fontMetrics().boundingRect(inner, Qt::TextWordWrap, this->text);
    // The spare pixel keeps the wrapping equal when painted: text 100 wide gives a box of 109, and
    // 101 remain inside the padding.
    return {std::min(width, text.width() + 2 * Padding + 1), text.height() + 2 * Padding};
}

void HintBox::Show(const HintsShown& hints, const std::vector<QRect>& freeAreas)
{
    QString wanted;
    if (hints.latinLayout)
        wanted = LatinLayoutHint;
    if (hints.capsLock)
        wanted += (wanted.isEmpty() ? QString() : QStringLiteral(" ")) + CapsLockHint;
    if (hints.otherHandShift)
        wanted += (wanted.isEmpty() ? QString() : QStringLiteral(" ")) + OtherHandShiftHint;
    if (wanted.isEmpty() || freeAreas.empty()) {
        hide();
        text.clear();
        shown.clear();
        return;
    }
    text = wanted;
    QRect place;
    for (const QRect& area : freeAreas) {
        // Padding alone would fill such an area.
        if (area.width() <= 2 * Padding)
            continue;
        const QSize size = SizeFor(area.width());
        if (size.height() <= area.height()) {
            place = QRect(area.topLeft(), size);
            break;
        }
    }
    if (place.isNull()) {
        const QRect& first = freeAreas.front();
        place = QRect(first.topLeft(), SizeFor(first.width()).boundedTo(first.size()));
    }
    // Show may be called again with nothing changed; returning here spares a repaint.
    if (isVisible() && geometry() == place && text == shown)
        return;
    shown = text;
    setGeometry(place);
    show();
    // At once, as the line is: a pause may follow the key.
    repaint();
}

void HintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), NoteColour);
    painter.setPen(QPen(NoteBorder, 0));
    // Drawn one pixel short, as drawRect puts the right and bottom lines just past the rectangle's
    // size.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect().adjusted(Padding, Padding, -Padding, -Padding), Qt::TextWordWrap, text);
}
