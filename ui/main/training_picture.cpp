#include "ui/main/training_picture.h"

#include "ui/shell/fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

const QColor WordColour(239, 240, 48);
const QColor GlowColour(255, 170, 20);
constexpr int GlowRadius = 4;
constexpr int WordsWidth = 292;  // the yellow spans about x 106 .. 399

// Coverage of the words (0..255) as white on black; read from the red channel.
QImage WordsMask()
{
    const std::array<QString, 2> lines = {QStringLiteral("Тренировка"), QStringLiteral("закончена")};
    // The largest size from 9 to 56 pixels at which both lines fit, found by
    // halving, since the words grow with the size: every size tried leaves a
    // font engine in Qt's cache, some 10 KiB each.
    QFont font = MakeFont(Face::Tahoma, 56, true);
    const auto fits = [&](int size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(lines[0]) <= WordsWidth && metrics.horizontalAdvance(lines[1]) <= WordsWidth;
    };
    int smallest = 9, largest = 56;
    while (smallest < largest) {
        const int middle = (smallest + largest + 1) / 2;
        if (fits(middle))
            smallest = middle;
        else
            largest = middle - 1;
    }
    font.setPixelSize(smallest);
    QImage mask(PictureWidth, PictureHeight, QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetrics metrics(font);
    // Two lines around the middle, their ink between y 16 and 109.
    const int lineStep = 48;
    const int firstBaseline = PictureHeight / 2 - lineStep / 2 + metrics.capHeight() / 2;
    for (int i = 0; i < 2; ++i) {
        const int x = (PictureWidth - metrics.horizontalAdvance(lines[i])) / 2;
        painter.drawText(x, firstBaseline + i * lineStep, lines[i]);
    }
    return mask;
}

// A separable box blur, run three times: close enough to a Gaussian glow.
// The sums are of whole numbers and kept whole, each pass a running sum
// along the line, so that the glow costs little at the start; the six
// divisions by the box's width are made once at the end.
std::vector<float> Blurred(const QImage& mask)
{
    const int w = mask.width(), h = mask.height();
    std::vector<std::int32_t> a(static_cast<std::size_t>(w * h)), b(a.size());
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[static_cast<std::size_t>(y * w + x)] = qRed(row[x]);
    }
    // Each value becomes the sum of the box around it; outside the picture is 0.
    const auto pass = [&](const std::vector<std::int32_t>& from, std::vector<std::int32_t>& to, bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        const std::size_t step = horizontal ? 1 : static_cast<std::size_t>(w);
        for (int l = 0; l < lines; ++l) {
            const std::size_t first = horizontal ? static_cast<std::size_t>(l * w) : static_cast<std::size_t>(l);
            const auto at = [&](int i) { return from[first + static_cast<std::size_t>(i) * step]; };
            std::int32_t sum = 0;
            for (int i = 0; i <= GlowRadius && i < n; ++i)
                sum += at(i);
            for (int i = 0; i < n; ++i) {
                to[first + static_cast<std::size_t>(i) * step] = sum;
                if (i + 1 + GlowRadius < n)
                    sum += at(i + 1 + GlowRadius);
                if (i - GlowRadius >= 0)
                    sum -= at(i - GlowRadius);
            }
        }
    };
    constexpr int Rounds = 3;
    for (int round = 0; round < Rounds; ++round) {
        pass(a, b, true);
        pass(b, a, false);
    }
    // 255 * 9^6 at most, well inside 32 bits.
    double whole = 255;
    for (int i = 0; i < 2 * Rounds; ++i)
        whole *= 2 * GlowRadius + 1;
    std::vector<float> glow(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        glow[i] = static_cast<float>(a[i] / whole);
    return glow;
}

}  // namespace

QImage MakeTrainingOverPicture()
{
    const QImage mask = WordsMask();
    const std::vector<float> glow = Blurred(mask);
    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    const int word[3] = {WordColour.red(), WordColour.green(), WordColour.blue()};
    const int halo[3] = {GlowColour.red(), GlowColour.green(), GlowColour.blue()};
    for (int y = 0; y < PictureHeight; ++y) {
        const auto* coverage = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < PictureWidth; ++x) {
            const float inWord = qRed(coverage[x]) / 255.0f;
            // The faint far end of the glow is cut to pure black, so that only
            // a narrow dark rim remains where the picture meets the window.
            const float g = glow[static_cast<std::size_t>(y * PictureWidth + x)];
            const float glowShare = std::clamp((g - 0.04f) * 1.8f, 0.0f, 1.0f) * 0.8f;
            const auto channel = [&](int c) {
                const float v = inWord * word[c] + (1 - inWord) * glowShare * halo[c];
                return std::clamp(static_cast<int>(v + 0.5f), 0, 255);
            };
            out[x] = qRgb(channel(0), channel(1), channel(2));
        }
    }
    return picture;
}

QImage WithTransparentColour(const QImage& picture)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = out.pixel(0, out.height() - 1) | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRect OpaqueArea(const QImage& picture)
{
    const bool argb = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage image = argb
                             ? picture
                             : picture.convertToFormat(QImage::Format_ARGB32);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
}
