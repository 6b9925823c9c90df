#include "ui/keyboard/key_pictures.h"

#include "core/keyboard/keyboard.h"
#include "ui/shell/fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct KeyColours {
    QColor faceTopLeft;
    QColor faceBottomRight;
    QColor outline;
};

const std::array<KeyColours, 5> KeyImageColours{{
    {{194, 194, 194}, {219, 219, 219}, {36, 36, 36}},
    {{210, 174, 174}, {229, 206, 206}, {112, 24, 24}},
    {{174, 194, 210}, {206, 219, 229}, {24, 44, 112}},
    {{255, 174, 174}, {255, 206, 206}, {112, 24, 24}},
    {{174, 241, 255}, {206, 255, 255}, {24, 44, 112}},
}};

constexpr int FaceInset = 6;

QColor Mix(const QColor& a, const QColor& b, double t)
{
    auto channel = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

using Shape = std::function<bool(int x, int y)>;

// Paints a keycap over the pixels of `image` that `inside` selects. A pixel's
// part follows its distance to the nearest pixel outside the shape (square
// metric, so corners are mitred): 1 is the outline, up to the inset the bevel,
// beyond it the face. The bevel takes the side of that nearest outside pixel.
void PaintKeycap(QImage& image, const Shape& inside, const KeyColours& colours)
{
    const int w = image.width(), h = image.height();
    // The shape's mask with a margin of outside pixels, so that the search
    // around a pixel never leaves it.
    constexpr int m = FaceInset;
    const int stride = w + 2 * m;
    std::vector<char> mask(static_cast<std::size_t>(stride * (h + 2 * m)), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask[static_cast<std::size_t>((y + m) * stride + x + m)] = inside(x, y);
    auto in = [&](int x, int y) { return mask[static_cast<std::size_t>((y + m) * stride + x + m)] != 0; };

    const QColor light = Mix(colours.faceTopLeft, Qt::white, 0.55);
    const QColor top = Mix(colours.faceTopLeft, Qt::white, 0.3);
    const QColor right = Mix(colours.faceBottomRight, Qt::black, 0.3);
    const QColor bottom = Mix(colours.faceBottomRight, Qt::black, 0.2);

    // Outside pixels counted over every rectangle from the corner, so that
    // whether a square around a pixel holds any is one look-up: most pixels
    // lie on the face, far from the edge.
    const int rows = h + 2 * m;
    std::vector<int> outsideSum(static_cast<std::size_t>((stride + 1) * (rows + 1)), 0);
    auto sumAt = [&](int x, int y) -> int& { return outsideSum[static_cast<std::size_t>(y * (stride + 1) + x)]; };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < stride; ++x)
            sumAt(x + 1, y + 1) = (mask[static_cast<std::size_t>(y * stride + x)] == 0) + sumAt(x, y + 1) +
                                  sumAt(x + 1, y) - sumAt(x, y);
    auto anyOutsideWithin = [&](int x, int y, int d) {
        const int left = x + m - d, top = y + m - d, right = x + m + d + 1, bottom = y + m + d + 1;
        return sumAt(right, bottom) - sumAt(left, bottom) - sumAt(right, top) + sumAt(left, top) > 0;
    };

    enum Part { Outside = -1, Face, Outline, Left, Right, Top, Bottom };
    std::vector<int> part(static_cast<std::size_t>(w * h), Outside);
    QRect face;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!in(x, y))
                continue;
            // The nearest outside pixel: on the smallest square ring that has
            // one, the one closest by Euclid, the first row by row on a tie.
            int best = FaceInset + 1, bestDx = 0, bestDy = 0;
            if (anyOutsideWithin(x, y, FaceInset)) {
                best = 1;
                while (!anyOutsideWithin(x, y, best))
                    ++best;
                int bestSquare = 0;
                bool found = false;
                for (int dy = -best; dy <= best; ++dy) {
                    // Only the ring: all of its top and bottom rows, the two
                    // ends of the rows between.
                    const int dxStep = std::abs(dy) == best ? 1 : 2 * best;
                    for (int dx = -best; dx <= best; dx += dxStep) {
                        if (in(x + dx, y + dy))
                            continue;
                        const int square = dx * dx + dy * dy;
                        if (!found || square < bestSquare) {
                            found = true, bestDx = dx, bestDy = dy, bestSquare = square;
                        }
                    }
                }
            }
            int p = Face;
            if (best == 1)
                p = Outline;
            else if (best <= FaceInset)
                p = std::abs(bestDx) >= std::abs(bestDy) ? (bestDx < 0 ? Left : Right) : (bestDy < 0 ? Top : Bottom);
            else
                face |= QRect(x, y, 1, 1);
            part[static_cast<std::size_t>(y * w + x)] = p;
        }
    }

    const int span = std::max(1, face.width() - 1 + face.height() - 1);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (part[static_cast<std::size_t>(y * w + x)]) {
            case Outside: break;
            case Face: {
                const double t = double((x - face.left()) + (y - face.top())) / span;
                line[x] = Mix(colours.faceTopLeft, colours.faceBottomRight, t).rgb();
                break;
            }
            case Outline: line[x] = colours.outline.rgb(); break;
            case Left: line[x] = light.rgb(); break;
            case Right: line[x] = right.rgb(); break;
            case Top: line[x] = top.rgb(); break;
            case Bottom: line[x] = bottom.rgb(); break;
            }
        }
    }
}

}  // namespace

QImage MakeKeyImage(int index)
{
    QImage image(KeySize, KeySize, QImage::Format_RGB32);
    image.fill(Qt::black);
    PaintKeycap(image, [](int, int) { return true; }, KeyImageColours.at(static_cast<std::size_t>(index)));
    return image;
}

QImage MakeEnterPicture(const QFont& font)
{
    constexpr int upperLeft = 41, lowerTop = 47;
    QImage image(104, 92, QImage::Format_RGB32);
    image.fill(Qt::black);
    PaintKeycap(image, [](int x, int y) { return y >= lowerTop || x >= upperLeft; }, KeyImageColours[GreyKey]);

    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics metrics(font);
    const QString caption = QStringLiteral("Enter");
    const QPoint textAt(15, lowerTop + 14);  // top-left, as on the wide keys
    p.drawText(textAt + QPoint(0, metrics.ascent()), caption);

    // The return arrow: a shaft pointing left whose tail rises at the right.
    const int left = textAt.x() + metrics.horizontalAdvance(caption) + 6;
    const int right = left + 14;
    const int shaft = textAt.y() + metrics.ascent() - metrics.xHeight() / 2;
    QPen pen(Qt::black, 1);
    p.setPen(pen);
    p.drawLine(left, shaft, right, shaft);
    p.drawLine(right, shaft, right, shaft - 8);
    p.drawLine(right - 1, shaft, right - 1, shaft - 8);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(left, shaft), QPoint(left + 5, shaft - 4), QPoint(left + 5, shaft + 4)}));
    return image;
}

QImage MakeHomeKeyMark()
{
    QImage image(14, 3, QImage::Format_RGB32);
    const QRgb rows[3] = {qRgb(229, 229, 229), qRgb(216, 216, 216), qRgb(119, 119, 119)};
    for (int y = 0; y < 3; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), 14, rows[y]);
    return image;
}

QImage MakeLogo()
{
    const int cell = PointsToPixels(22);
    QImage image(cell, cell, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // Two columns of two panes; the flag waves, so every edge across it is an
    // S-shaped curve and the panes lean with it.
    const double x0 = cell * 0.16, paneWidth = cell * 0.36, gap = cell * 0.06;
    const double y0 = cell * 0.18, paneHeight = cell * 0.30;
    auto wave = [&](double x) { return cell * 0.05 * std::sin(2 * M_PI * (x - x0) / (2 * paneWidth + gap)); };
    QPainterPath flag;
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 2; ++row) {
            const double left = x0 + column * (paneWidth + gap), top = y0 + row * (paneHeight + gap);
            QPolygonF pane;
            for (int i = 0; i <= 8; ++i) {
                const double x = left + paneWidth * i / 8;
                pane << QPointF(x, top + wave(x));
            }
            for (int i = 8; i >= 0; --i) {
                const double x = left + paneWidth * i / 8;
                pane << QPointF(x, top + paneHeight + wave(x));
            }
            flag.addPolygon(pane);
            flag.closeSubpath();
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(flag, Qt::black);
    return image;
}
