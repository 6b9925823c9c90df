// What the client area shows, checked pixel by pixel where the look is fixed.
#include "main_window_fixture.h"

#include "ui/main/training_picture.h"
#include "ui/shell/fonts.h"

#include <QAction>
#include <QFontMetrics>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Cells stand CellW + 1 = 21 px apart, the extra pixel being the shadow column: they start at x 8,
// 29, 50 and so on.
constexpr int LineX = 8, LineY = 64;
constexpr int CellW = 20, CellH = 34;  // the 27-px Courier cell: 16 x 30 plus 4

// Looks for exact black only, so the softened edge of a glyph does not count. The bounds are
// inclusive, as QRect's right() and bottom() name the last column and row inside.
bool HasBlack(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == Qt::black)
                return true;
    return false;
}

}  // namespace

TEST_F(MainWindowTest, CellsAreBevelledAndTheCurrentOneIsFramed)
{
    Start();
    // Spaces draw no ink, so every pixel checked below belongs to a cell's fill, bevel or frame.
    State().PracticeLine = Text(32, ' ');
    State().CursorPos = 3;
    const QImage image = Client();

    EXPECT_EQ(image.pixelColor(3, 3), SkyBlue);
    // First cell at x 8: fill 8..27 x 64..97, shadow row 98 and column 28.
    const int x = LineX, y = LineY;
    // The fill is probed at its two opposite inner corners, (9, 65) and (27, 97), which pins its
    // extent on all four sides.
    EXPECT_EQ(image.pixelColor(x + 1, y + 1), CellBlue);
    EXPECT_EQ(image.pixelColor(x + CellW - 1, y + CellH - 1), CellBlue);
    // Highlight runs along the top row and the left column, and the corner they share belongs to
    // it.
    EXPECT_EQ(image.pixelColor(x + 10, y), Highlight);
    EXPECT_EQ(image.pixelColor(x, y + 20), Highlight);
    EXPECT_EQ(image.pixelColor(x, y), Highlight);
    // Shadow lies just outside the 20 x 34 fill, on row 98 and column 28, and takes the bottom
    // corners at both ends.
    EXPECT_EQ(image.pixelColor(x + 10, y + CellH), Shadow);
    EXPECT_EQ(image.pixelColor(x, y + CellH), Shadow);
    EXPECT_EQ(image.pixelColor(x + CellW, y + 20), Shadow);
    EXPECT_EQ(image.pixelColor(x + CellW, y + CellH), Shadow);
    EXPECT_EQ(image.pixelColor(x + CellW, y), SkyBlue) << "the top right corner is left out";
    EXPECT_EQ(image.pixelColor(x + CellW + 1, y + 20), Highlight) << "the next cell starts right beside";

    // The third cell is current: white inside a black frame on x, x + w, y, y + h.
    const int cx = LineX + 2 * (CellW + 1);
    // The third cell starts at 8 + 2 * 21 = 50, so its frame stands on columns 50 and 70 and the
    // white reaches from 51 to 69.
    EXPECT_EQ(image.pixelColor(cx + 1, y + 1), Qt::white);
    EXPECT_EQ(image.pixelColor(cx + CellW - 1, y + CellH - 1), Qt::white);
    for (const QPoint p : {QPoint(cx, y + 20), QPoint(cx + CellW, y + 20), QPoint(cx + 10, y), QPoint(cx + 10, y + CellH),
                           QPoint(cx, y), QPoint(cx + CellW, y + CellH)})
        EXPECT_EQ(image.pixelColor(p), Qt::black) << p.x() << "," << p.y();
    // Column 71 is the fourth cell's highlight: the frame took the place of the shadow and did not
    // push the neighbour along.
    EXPECT_EQ(image.pixelColor(cx + CellW + 1, y + 20), Highlight);

    // 32 cells and no more.
    const int last = LineX + 31 * (CellW + 1);
    // The last cell starts at 8 + 31 * 21 = 659. Its shadow is column 679, and from 680 on there
    // is only window colour.
    EXPECT_EQ(image.pixelColor(last + 5, y + 5), CellBlue);
    EXPECT_EQ(image.pixelColor(last + CellW, y + 5), Shadow);
    EXPECT_EQ(image.pixelColor(last + CellW + 2, y + 5), SkyBlue);
}

TEST_F(MainWindowTest, NoCellIsFramedWhileTheLineIsComplete)
{
    Start();
    State().PracticeLine = Text(32, ' ');
    // One past the 32 characters, where the cursor stands once the last of them has been typed.
    State().CursorPos = 33;
    const QImage image = Client();
    // The area spans all 32 cells with their shadows, 672 x 35 px. The line holds only spaces, so
    // any black in it could only be a frame.
    EXPECT_FALSE(HasBlack(image, QRect(LineX, LineY, 32 * (CellW + 1), CellH + 1)));
    EXPECT_EQ(image.pixelColor(LineX + 31 * (CellW + 1) + 1, LineY + 1), CellBlue);
}

TEST_F(MainWindowTest, AMarkerIsAFramedArrowCellAndTheLineHas33Cells)
{
    Start();
    // The marker is inserted, not put in place of a character: 2 + 1 + 30 makes 33 cells, with the
    // marker third and current.
    State().PracticeLine = Text(2, ' ') + ErrorMarker + Text(30, ' ');
    State().CursorPos = 3;
    SetOuterWidth(802);  // the 33rd cell runs past the designed client width
    const QImage image = Client();

    // The arrow's width depends on the font at hand, so it is measured here; the 4 px are the same
    // allowance as in an ordinary cell.
    const int markerW = QFontMetrics(MakeFont(Face::Symbol, 27, true)).horizontalAdvance(QChar(0x2190)) + 4;
    // Were the marker no wider than a letter cell, the checks below could not tell whether its own
    // width is used to place the cells after it.
    ASSERT_GT(markerW, CellW);
    const int mx = LineX + 2 * (CellW + 1), y = LineY;
    EXPECT_EQ(image.pixelColor(mx, y + 3), Qt::black);
    EXPECT_EQ(image.pixelColor(mx + markerW, y + 3), Qt::black);
    EXPECT_EQ(image.pixelColor(mx + 1, y + 1), Qt::white);
    // Shrunk by 2 px on the left and top and clear of the frame on the right and bottom, so that
    // the black found is the arrow's and not the frame's.
    EXPECT_TRUE(HasBlack(image, QRect(mx + 2, y + 2, markerW - 4, CellH - 4))) << "the arrow is drawn";
    EXPECT_EQ(image.pixelColor(mx + markerW + 1, y + 3), Highlight);

    // Thirty more space cells after the marker: the 33rd ends at its shadow column.
    const int end = mx + markerW + 1 + 30 * (CellW + 1);
    // "end" is where a 34th cell would start: one pixel before it is the last shadow column, two
    // before it the last fill. Row y + 3 avoids the top right corner, which a cell leaves out.
    EXPECT_EQ(image.pixelColor(end - 2, y + 3), CellBlue);
    EXPECT_EQ(image.pixelColor(end - 1, y + 3), Shadow);
    EXPECT_EQ(image.pixelColor(end, y + 3), SkyBlue);
}

TEST_F(MainWindowTest, SingleLetterModeFramesOnlyTheCurrentLetterCentredOnTheOuterWidth)
{
    Start();
    State().PracticeLine = Text(32, 'x');
    State().CursorPos = 5;
    Form1->N8->trigger();
    const QImage image = Client();

    // The frame's top row is y 40; find its ends there.
    int left = -1, right = -1;
    // The first black pixel of the row gives the left end and the last one the right end. With no
    // black at all, left stays -1 and the assertion below stops the test.
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, 40) == Qt::black) {
            if (left < 0)
                left = x;
            right = x;
        }
    ASSERT_GE(left, 0);
    // Nothing black one row higher proves that y 40 is the frame's top row and not a cut through
    // the letter.
    EXPECT_FALSE(HasBlack(image, QRect(0, 39, image.width(), 1)));
    const int w = right - left + 1;
    // Centred on the outer width of 702, not on the narrower client area, and rounded down: a
    // frame 101 px wide would start at 300.
    EXPECT_EQ(left, (702 - w) / 2);
    EXPECT_GT(w, 60) << "the 133-px letter";
    EXPECT_EQ(image.pixelColor(left, 120), Qt::black);
    EXPECT_EQ(image.pixelColor(right, 120), Qt::black);
    EXPECT_EQ(image.pixelColor(left - 1, 120), SkyBlue);
    EXPECT_EQ(image.pixelColor(left + 1, 41), SkyBlue) << "no bevel, no fill";
    // With the row drawn, (8, 64) would be the highlighted corner of its first cell.
    EXPECT_NE(image.pixelColor(8, 64), Highlight) << "no cells";

    Form1->N8->trigger();
    EXPECT_EQ(Client().pixelColor(LineX, LineY + 10), Highlight) << "switched off, the row comes back";
}

// One row of the table: an error count and which quarters of the disc are red at it.
struct GaugeCase {
    int errors;
    bool upperRight, lowerRight, lowerLeft, upperLeft;  // red there
};
// GoogleTest finds this by the argument's type and prints it in failure messages in place of the
// raw bytes of the struct.
void PrintTo(const GaugeCase& row, std::ostream* out) { *out << row.errors << " errors"; }

class GaugeTest : public MainWindowTest, public ::testing::WithParamInterface<GaugeCase> {};

TEST_P(GaugeTest, RedSectorGrowsClockwiseFromTwelve)
{
    Start();
    // Forty errors fill the disc, so ten are a quarter turn. Setting the count is enough, as the
    // picture is drawn from it.
    State().ErrorCount = GetParam().errors;
    const QImage image = Client();
    const QColor red(255, 0, 0), maroon(128, 0, 0);
    // The gauge stands at (16, 237), 129 x 129; its centre is (80, 301).
    EXPECT_EQ(image.pixelColor(16, 237), Qt::black);
    // The black square reaches to (144, 365), the last pixel of 129 counted from 16 and 237.
    EXPECT_EQ(image.pixelColor(16 + 128, 237 + 128), Qt::black);
    EXPECT_EQ(image.pixelColor(19, 240), SkyBlue) << "outside the disc";
    EXPECT_EQ(image.pixelColor(80, 238), red) << "the outline";
    // Offsets from the centre, with y growing downwards, so a negative dy is the upper half.
    const auto at = [&](int dx, int dy) { return image.pixelColor(80 + dx, 301 + dy); };
    // Each probe lies on a diagonal, about 35 px out: well inside the disc's radius of 63, and in
    // the middle of its quarter, far from the sector's edges at multiples of ten errors.
    EXPECT_EQ(at(25, -25), GetParam().upperRight ? red : maroon);
    EXPECT_EQ(at(25, 25), GetParam().lowerRight ? red : maroon);
    EXPECT_EQ(at(-25, 25), GetParam().lowerLeft ? red : maroon);
    EXPECT_EQ(at(-25, -25), GetParam().upperLeft ? red : maroon);
}

INSTANTIATE_TEST_SUITE_P(Errors, GaugeTest,
                         ::testing::Values(GaugeCase{0, false, false, false, false},
                                           GaugeCase{10, true, false, false, false},
                                           GaugeCase{20, true, true, false, false},
                                           GaugeCase{30, true, true, true, false},
                                           GaugeCase{40, true, true, true, true}),
                         [](const auto& info) { return std::to_string(info.param.errors) + "_errors"; });

TEST(TrainingOverPicture, YellowWordsOnPureBlack)
{
    const QImage picture = MakeTrainingOverPicture();
    ASSERT_EQ(picture.size(), QSize(500, 128));
    // The black must be exact, because drawing the picture in the window leaves out just that
    // colour.
    EXPECT_EQ(picture.pixelColor(0, 127), Qt::black);
    // Starts as a null rectangle, so the first yellow pixel sets it and each further one widens it
    // to the box around them all.
    QRect yellow;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 500; ++x)
            if (picture.pixelColor(x, y) == QColor(239, 240, 48))
                yellow |= QRect(x, y, 1, 1);
    ASSERT_FALSE(yellow.isEmpty());
    EXPECT_TRUE(QRect(96, 8, 314, 110).contains(yellow)) << yellow.x() << "," << yellow.y() << " " << yellow.width()
                                                         << "x" << yellow.height();
    EXPECT_GT(yellow.width(), 250);
    EXPECT_GT(yellow.height(), 70) << "two lines";
}

// What is kept of the picture: every pixel that draws anything, the faintest
// glow included.
TEST(TrainingOverPicture, OpaqueAreaHoldsEveryPixelThatIsNotTransparent)
{
    struct Case {
        const char* what;
        std::vector<std::pair<QPoint, int>> pixels;  // where, alpha
        QRect expected;
    };
    // An image with nothing in it still gives one pixel, not an empty area. The far corners are
    // the bottom left and top right ones, so the box must take each of its sides from the right
    // point.
    const Case cases[] = {
        {"all transparent", {}, QRect(0, 0, 1, 1)},
        {"one pixel", {{{7, 3}, 255}}, QRect(7, 3, 1, 1)},
        {"far corners", {{{2, 9}, 255}, {{18, 1}, 255}}, QRect(QPoint(2, 1), QPoint(18, 9))},
        {"a faint glow", {{{0, 0}, 1}, {{4, 4}, 255}}, QRect(0, 0, 5, 5)},
    };
    for (const Case& c : cases) {
        QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, which could count as drawn.
        image.fill(Qt::transparent);
        // Red equals alpha because a premultiplied format allows no colour value above the alpha,
        // even at alpha 1.
        for (const auto& [at, alpha] : c.pixels)
            image.setPixel(at, qRgba(alpha, 0, 0, alpha));
        EXPECT_EQ(OpaqueArea(image), c.expected) << c.what;
    }
}

class PicturePlacementTest : public MainWindowTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PicturePlacementTest, DrawnWithItsBlackLeftOut)
{
    // The left edge is (outer width - 500) / 2 rounded down: 101 for both 702 and 703, then 102
    // for 704.
    const auto [outerWidth, expectedLeft] = GetParam();
    Start();
    SetOuterWidth(outerWidth);
    ASSERT_EQ(Form1->OuterWidth(), outerWidth);
    State().TrainingOver = true;
    const QImage image = Client();
    const QImage picture = MakeTrainingOverPicture();
    // Counted and checked once, as a misplaced picture would otherwise report up to 500 * 128 =
    // 64000 failures.
    int mismatches = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Where the picture is black the window colour must show through; elsewhere the
            // picture's own colour must arrive unchanged.
            const QColor own = picture.pixelColor(x, y);
            const QColor expected = own == Qt::black ? SkyBlue : own;
            mismatches += image.pixelColor(expectedLeft + x, 40 + y) != expected;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(image.pixelColor(expectedLeft - 1, 100), SkyBlue);
    EXPECT_NE(image.pixelColor(LineX, LineY + 10), Highlight) << "no line while the training is over";
}

INSTANTIATE_TEST_SUITE_P(Widths, PicturePlacementTest,
                         ::testing::Values(std::pair{702, 101}, std::pair{703, 101}, std::pair{704, 102}),
                         [](const auto& info) { return "outer_width_" + std::to_string(info.param.first); });
