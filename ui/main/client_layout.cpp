/*
 * Works out rectangles by plain arithmetic on inclusive pixel edges, keeping no state; the note's
 * height comes from the caller's measuring function.
 */
#include "ui/main/client_layout.h"

#include <algorithm>

namespace {

// The band above the line ends here.
constexpr int BandBottom = 40;
constexpr int Margin = 8;

}  // namespace

std::vector<QRect> HintAreas(int clientWidth, int captionsTop, const QRect& drawn)
{
    const int bottom = captionsTop - 3;
    // Three rows stay free under the drawing: with its bottom at 100 the area starts at 104, and
    // it never starts above 40.
    const int top = std::max(drawn.isNull() ? 0 : drawn.bottom() + 4, BandBottom);
    std::vector<QRect> areas{QRect(QPoint(Margin, top), QPoint(clientWidth - Margin - 1, bottom))};
    if (!drawn.isNull())
        areas.push_back(QRect(QPoint(Margin, BandBottom), QPoint(drawn.left() - Margin - 1, bottom)));
    return areas;
}

QRect HistoryNotePlace(int clientWidth, int captionsTop, const QRect& drawn, const std::function<int(int)>& heightFor)
{
    const int bottom = captionsTop - 3;
    QRect place(QPoint(Margin, 0), QSize(clientWidth - 2 * Margin, 0));
    // Narrowing can wrap the text taller, so a second pass measures again: a drawing at x 200
    // leaves 184 pixels, 8 to 191.
    for (int pass = 0; pass < 2; ++pass) {
        const int height = heightFor(place.width());
        place = QRect(QPoint(Margin, bottom - height), QSize(place.width(), height));
        // Too narrow a place left of the picture: the note stays whole.
        if (!place.intersects(drawn) || drawn.left() - 2 * Margin < 80)
            break;
        place.setWidth(drawn.left() - 2 * Margin);
    }
    return place;
}
