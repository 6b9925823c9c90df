#include "ui/main/practice_line_view.h"

#include "ui/main/training_picture.h"
#include "ui/shell/fonts.h"
#include "ui/shell/qt_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {

const QColor NormalCellColour(32, 188, 243);
// The classic 3-D colours, fixed rather than taken from the desktop theme:
// under a dark theme QPalette's Light and Dark would turn the bevel around.
const QColor BtnHighlight(255, 255, 255);
const QColor BtnShadow(160, 160, 160);

constexpr char16_t LeftArrow = u'\u2190';

}  // namespace

PracticeLineView::PracticeLineView(QWidget* client, std::function<int()> outerWidth, std::function<bool()> singleLetter)
    : client(client), outerWidth(std::move(outerWidth)), singleLetter(std::move(singleLetter))
{
    CellFont = MakeFont(Face::CourierNew, PointsToPixels(20), true);
    CellSymbolFont = MakeFont(Face::Symbol, PointsToPixels(20), true);
    BigLetterFont = MakeFont(Face::CourierNew, PointsToPixels(100), false);
    BigSymbolFont = MakeFont(Face::Symbol, PointsToPixels(100), false);
}

void PracticeLineView::Take(std::string_view shown, const StepState& training)
{
    line.assign(shown);
    at = training;
}

bool PracticeLineView::RepaintChanged()
{
    Picture picture = PictureNow();
    const QRegion stale = onScreenKnown ? ChangedArea(onScreen, picture) : QRegion(client->rect());
    onScreen = std::move(picture);
    onScreenKnown = client->isVisible();
    client->repaint(stale);
    return !stale.isEmpty();
}

QRect PracticeLineView::DrawnArea() const
{
    QRect drawn;
    for (const PictureItem& item : PictureNow())
        drawn |= item.area;
    return drawn;
}

PracticeLineView::Picture PracticeLineView::PictureNow() const
{
    Picture picture;
    if (at.trainingOver) {
        const QPoint corner((outerWidth() - PictureWidth) / 2, 40);
        picture.push_back(
            {PictureItem::Kind::TrainingOver, {}, false, corner, QRect(corner, QSize(PictureWidth, PictureHeight))});
    } else {
        LayOutPracticeLine(picture, 8, 64);
    }
    return picture;
}

void PracticeLineView::LayOutPracticeLine(Picture& picture, int x, int y) const
{
    const std::int32_t cursor = at.cursorPos;
    if (singleLetter()) {
        const Text text = CharAt(line, cursor);
        const Glyph glyph = Measure(text, BigLetterFont, BigSymbolFont);
        const QPoint corner((outerWidth() - glyph.width) / 2, 40);
        const QRect frame(corner, QSize(glyph.width, glyph.height));
        picture.push_back({PictureItem::Kind::BigLetter, text, false, corner, frame | glyph.ink.translated(corner)});
        return;
    }
    picture.reserve(line.size());
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(line.size()); ++i) {
        Text text = CharAt(line, i);
        const Glyph& glyph = CellGlyph(text);
        const QPoint corner(x, y);
        // The shadow row and column lie just outside the box.
        const QRect cell(corner, QSize(glyph.width + 1, glyph.height + 1));
        picture.push_back(
            {PictureItem::Kind::Cell, std::move(text), i == cursor, corner, cell | glyph.ink.translated(corner)});
        x += glyph.width + 1;
    }
}

// Items are compared place by place: an item that differs is painted where
// it was and where it is now.
QRegion PracticeLineView::ChangedArea(const Picture& before, const Picture& after)
{
    QRegion changed;
    const std::size_t common = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < common; ++i)
        if (!(before[i] == after[i]))
            changed += Reach(before[i].area) | Reach(after[i].area);
    for (std::size_t i = common; i < before.size(); ++i)
        changed += Reach(before[i].area);
    for (std::size_t i = common; i < after.size(); ++i)
        changed += Reach(after[i].area);
    return changed;
}

// At a fractional scale a line on an item's edge may fall on the device
// pixel just outside it: a pixel more all round is repainted and redrawn.
QRect PracticeLineView::Reach(const QRect& area) { return area.adjusted(-1, -1, 1, 1); }

PracticeLineView::Glyph PracticeLineView::Measure(const Text& text, const QFont& font, const QFont& symbolFont) const
{
    const bool marker = text == Text(1, ErrorMarker);
    Glyph glyph;
    glyph.font = marker ? &symbolFont : &font;
    glyph.text = marker ? QString(QChar(LeftArrow)) : ToQString(text);
    const QFontMetrics metrics(*glyph.font);
    glyph.width = metrics.horizontalAdvance(glyph.text) + 4;
    glyph.height = metrics.height() + 4;
    glyph.ascent = metrics.ascent();
    if (!glyph.text.isEmpty())
        glyph.ink = metrics.boundingRect(glyph.text).translated(2, 2 + glyph.ascent).adjusted(-1, -1, 1, 1);
    return glyph;
}

const PracticeLineView::Glyph& PracticeLineView::CellGlyph(const Text& text) const
{
    std::optional<Glyph>& glyph = cellGlyphs[static_cast<unsigned char>(text.at(0))];
    if (!glyph)
        glyph = Measure(text, CellFont, CellSymbolFont);
    return *glyph;
}

void PracticeLineView::Paint(QPainter& painter, const QRegion& dirty)
{
    using Kind = PictureItem::Kind;
    for (const PictureItem& item : PictureNow()) {
        if (!dirty.intersects(Reach(item.area)))
            continue;
        switch (item.kind) {
        case Kind::TrainingOver: {
            const QImage& picture = TrainingOverPicture();
            painter.drawImage(item.at + trainingOverOffset, picture);
            break;
        }
        case Kind::BigLetter: DrawBigLetter(painter, item.text, item.at.x()); break;
        case Kind::Cell:
            DrawLetterCell(painter, item.text, item.current ? QColor(Qt::white) : NormalCellColour, item.at.x(),
                           item.at.y(), item.current);
            break;
        }
    }
}

const QImage& PracticeLineView::TrainingOverPicture() const
{
    if (trainingOverPicture.isNull()) {
        // Only the part that is not transparent is kept: the rest draws nothing.
        const QImage whole = WithTransparentColour(MakeTrainingOverPicture());
        const QRect kept = OpaqueArea(whole);
        trainingOverPicture = whole.copy(kept);
        trainingOverOffset = kept.topLeft();
    }
    return trainingOverPicture;
}

void PracticeLineView::DrawLetterCell(QPainter& painter, const Text& text, const QColor& fillColour, int x, int y,
                                      bool isCurrent)
{
    const Glyph& glyph = CellGlyph(text);
    const int w = glyph.width;
    const int h = glyph.height;

    painter.fillRect(QRect(x, y, w, h), fillColour);
    painter.setFont(*glyph.font);
    painter.setPen(Qt::black);
    painter.drawText(x + 2, y + 2 + glyph.ascent, glyph.text);

    // The bevel's lines leave out their end points, so they are drawn as
    // one-pixel strips; the corner (x + w, y) stays as it was.
    painter.fillRect(QRect(x, y + 1, 1, h), BtnHighlight);
    painter.fillRect(QRect(x, y, w, 1), BtnHighlight);
    painter.fillRect(QRect(x, y + h, w, 1), BtnShadow);
    painter.fillRect(QRect(x + w, y + 1, 1, h), BtnShadow);

    if (isCurrent) {
        // A 1-px pen outlines columns x and x + w and rows y and y + h.
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(x, y, w, h));
    }
}

void PracticeLineView::DrawBigLetter(QPainter& painter, const Text& text, int bx)
{
    const Glyph glyph = Measure(text, BigLetterFont, BigSymbolFont);
    const int w = glyph.width;
    const int h = glyph.height;

    // The letter stands on the window colour: the box is not filled.
    painter.setFont(*glyph.font);
    painter.setPen(Qt::black);
    painter.drawText(bx + 2, 42 + glyph.ascent, glyph.text);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(QRect(bx, 40, w - 1, h - 1));
}
