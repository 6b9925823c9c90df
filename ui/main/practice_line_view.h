// The practice line as the main window draws it: the row of bevelled cells
// with the current one framed, the big current letter instead of it, or the
// end-of-training picture. It keeps what it was last told to show and what
// the screen shows, so that a repaint paints only what differs.
#pragma once

#include "core/text/text.h"
#include "core/training/trainer.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;
class QWidget;

class PracticeLineView {
public:
    // Draws on `client`; the big letter and the end picture are centred on
    // the window's outer width, and the big letter is drawn while
    // `singleLetter` says so.
    PracticeLineView(QWidget* client, std::function<int()> outerWidth, std::function<bool()> singleLetter);

    // What to show from now on: the line with the training as `at` has it.
    void Take(std::string_view line, const StepState& at);
    const Text& Line() const { return line; }
    const StepState& Training() const { return at; }

    // Synchronous: a pause that follows blocks the event loop, and what was
    // typed must be on the screen during it. Paints only what differs from
    // the last repaint; true when anything was painted.
    bool RepaintChanged();
    // Draws the items that reach into `dirty`, in order.
    void Paint(QPainter& painter, const QRegion& dirty);
    // Every pixel the line, the big letter or the end picture takes now.
    QRect DrawnArea() const;

    // Makes the end-of-training picture, which takes a while, before it is
    // first wanted.
    void PrepareTrainingOverPicture() { TrainingOverPicture(); }

private:
    // One thing the view draws: a letter cell, the big letter or the end
    // picture, and every pixel its drawing may touch.
    struct PictureItem {
        enum class Kind { Cell, BigLetter, TrainingOver };
        Kind kind = Kind::Cell;
        Text text;             // the character of a cell or of the big letter
        bool current = false;  // the framed cell
        QPoint at;             // the cell's corner, the frame's or the picture's
        QRect area;
        bool operator==(const PictureItem&) const = default;
    };
    using Picture = std::vector<PictureItem>;

    // A character as a cell or the big letter draws it, measured.
    struct Glyph {
        QString text;
        const QFont* font = nullptr;
        int width = 0;   // the box: the character's extent plus 4
        int height = 0;
        int ascent = 0;
        QRect ink;       // relative to the box, a pixel of antialiasing around
    };

    Picture PictureNow() const;
    const QImage& TrainingOverPicture() const;
    void LayOutPracticeLine(Picture& picture, int x, int y) const;
    static QRegion ChangedArea(const Picture& before, const Picture& after);
    static QRect Reach(const QRect& area);
    Glyph Measure(const Text& text, const QFont& font, const QFont& symbolFont) const;
    const Glyph& CellGlyph(const Text& text) const;
    void DrawLetterCell(QPainter& painter, const Text& text, const QColor& fillColour, int x, int y, bool isCurrent);
    void DrawBigLetter(QPainter& painter, const Text& text, int bx);

    QWidget* client;
    std::function<int()> outerWidth;
    std::function<bool()> singleLetter;
    Text line;
    StepState at;

    QFont CellFont;
    QFont BigLetterFont;
    QFont CellSymbolFont;
    QFont BigSymbolFont;
    mutable QImage trainingOverPicture;  // its transparent colour already left out; made once
    mutable QPoint trainingOverOffset;   // of what is kept of it, from its top left
    mutable std::array<std::optional<Glyph>, 256> cellGlyphs;  // by byte, measured on first use

    // What the last repaint put on the screen, so that the next one paints
    // only what differs; unknown while the window is hidden, as showing it
    // paints everything. Every change is followed by a repaint, so whatever
    // else paints the window paints this picture too.
    Picture onScreen;
    bool onScreenKnown = false;
};
