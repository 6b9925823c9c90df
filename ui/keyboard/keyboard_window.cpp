#include "ui/keyboard/keyboard_window.h"

#include "ui/keyboard/key_pictures.h"
#include "ui/shell/docked_strip.h"
#include "ui/shell/fonts.h"
#include "ui/shell/qt_text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>

#include <algorithm>

TForm4* Form4 = nullptr;

namespace {

constexpr int LabelPixels = 13;  // 10 points

}  // namespace

TForm4::TForm4(QWidget* parent)
    // A window of its own, not a Qt::Tool: window managers keep a tool, which Qt
    // makes transient for the program, above the main window. That it never
    // takes the focus and is no task is told the window manager before it is
    // mapped (PrepareDockedStrip).
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(QStringLiteral("Form4"));
    // The keys typed go to the main window, whatever happens to this one.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Only the main window's closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Every paint fills all it is asked to, black under the keys.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    labelFont = MakeFont(Face::MSSansSerif, LabelPixels, true);
    labelAscent = QFontMetrics(labelFont).ascent();

    for (int i = 0; i < static_cast<int>(ImageList1.size()); ++i)
        ImageList1[static_cast<std::size_t>(i)] = QPixmap::fromImage(MakeKeyImage(i));
    Image1 = QPixmap::fromImage(MakeEnterPicture(labelFont));
    Image2 = QPixmap::fromImage(MakeHomeKeyMark());
    Logo = QPixmap::fromImage(MakeLogo());

    PlainKeyBitmap = ImageList1[GreyKey].copy();
    MakeWideKey(LeftShiftBitmap, 103, Zone1Key);
    MakeWideKey(RightShiftBitmap, 127, Zone2Key);
    MakeWideKey(LitLeftShiftBitmap, 103, LitZone1Key);
    MakeWideKey(LitRightShiftBitmap, 127, LitZone2Key);
    MakeWideKey(SpaceBarBitmap, 285, GreyKey);
    MakeWideKey(BottomKeyBitmap, 58, GreyKey);

    // The places and labels are the same for every state of the keys, so what
    // each item covers is measured once. A label may reach past its key.
    keys = KeyboardLayout(states);
    const QFontMetrics metrics(labelFont);
    keyBounds.reserve(keys.size());
    for (const KeyPlace& key : keys) {
        QRect bounds(key.x, key.y, key.width, key.height);
        if (!key.label.empty()) {
            const QRect ink = metrics.boundingRect(ToQString(key.label));
            bounds |= ink.translated(key.labelX, key.labelY + labelAscent).adjusted(-1, -1, 1, 1);
        }
        keyBounds.push_back(bounds);
    }

    // Centred on the whole primary screen once; a later change of resolution
    // moves the keys no more, only the window follows the work area.
    const QScreen* screen = QGuiApplication::primaryScreen();
    keyboardLeft = KeyboardLeftFor(screen ? screen->geometry().width() : KeyboardWidth);
    keyboardTop = ::KeyboardTop;

    DockAtBottom();
    if (screen)
        connect(screen, &QScreen::availableGeometryChanged, this, &TForm4::DockAtBottom);
}

void TForm4::setVisible(bool visible)
{
    // A window manager forgets the states of a window it unmaps: they are
    // asked for again before every mapping.
    if (visible)
        PrepareDockedStrip(this);
    QWidget::setVisible(visible);
}

void TForm4::DockAtBottom()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        setFixedSize(width(), ClientHeight);
        return;
    }
    const QRect area = screen->availableGeometry();
    // Of a fixed size, so that no window manager takes a strip as wide as the
    // screen for a window to maximise.
    setFixedSize(area.width(), ClientHeight);
    move(area.x(), area.y() + area.height() - ClientHeight);
}

void TForm4::MakeWideKey(QPixmap& bitmap, int width, int imageIndex) const
{
    const QPixmap& key = KeyImage(imageIndex);
    constexpr int half = KeySize / 2;
    bitmap = QPixmap(width, KeySize);
    QPainter p(&bitmap);
    p.drawPixmap(0, 0, key, 0, 0, half, KeySize);
    p.drawPixmap(width - half, 0, key, half, 0, KeySize - half, KeySize);
    // Stretched without smoothing, so every row of the middle is one colour.
    p.drawPixmap(QRect(half, 0, width - 2 * half, KeySize), key.copy(half, 0, 1, KeySize));
}

void TForm4::HighlightKey(const Text& text, bool wholeKeyboard)
{
    const QRegion wentOut = LitKeysArea();
    if (wholeKeyboard)
        states.HighlightWholeKeyboard(text);
    else
        states.HighlightKey(text);
    keys = KeyboardLayout(states);
    litKeys.clear();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const KeyPlace& key = keys[i];
        const bool canLight = key.picture == Picture::KeyImage || key.picture == Picture::LeftShift ||
                              key.picture == Picture::RightShift;
        if (canLight && key.image >= LitZone1Key)
            litKeys.push_back(i);
    }
    // The main window goes on judging keys, and may block, before the event
    // loop runs again: the new keys must be on the screen now. Nothing but
    // the keys that went out and those that lit up changes.
    repaint(wentOut | LitKeysArea());
}

QRegion TForm4::LitKeysArea() const
{
    QRegion area;
    for (const std::size_t i : litKeys) {
        const KeyPlace& key = keys[i];
        area |= QRect(keyboardLeft + key.x, keyboardTop + key.y, key.width, key.height);
    }
    return area;
}

QImage TForm4::PaintWhole(const KeyStates& keyStates) const
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    QPainter p(&image);
    p.translate(keyboardLeft, keyboardTop);
    FormPaint(p, KeyboardLayout(keyStates), rect().translated(-keyboardLeft, -keyboardTop));
    return image;
}

void TForm4::paintEvent(QPaintEvent* event)
{
    // Straight into the backing store, which already keeps the picture: a
    // picture of the unlit keyboard beside it would hold the window twice.
    // A highlight asks only for the two keys that changed.
    QPainter p(this);
    const QRegion& region = event->region();
    for (const QRect& r : region)
        p.fillRect(r, Qt::black);
    p.setClipRegion(region);
    p.translate(keyboardLeft, keyboardTop);
    FormPaint(p, keys, region.boundingRect().translated(-keyboardLeft, -keyboardTop));
}

void TForm4::FormPaint(QPainter& p, const std::vector<KeyPlace>& layout, const QRect& area) const
{
    p.setFont(labelFont);
    p.setPen(Qt::black);

    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (!keyBounds[i].intersects(area))
            continue;
        const KeyPlace& key = layout[i];
        switch (key.picture) {
        case Picture::KeyImage: p.drawPixmap(key.x, key.y, KeyImage(key.image)); break;
        case Picture::StretchedPlainKey:
            p.drawPixmap(QRect(key.x, key.y, key.width, key.height), PlainKeyBitmap);
            break;
        case Picture::LeftShift:
            p.drawPixmap(key.x, key.y, key.image >= LitZone1Key ? LitLeftShiftBitmap : LeftShiftBitmap);
            break;
        case Picture::RightShift:
            p.drawPixmap(key.x, key.y, key.image >= LitZone1Key ? LitRightShiftBitmap : RightShiftBitmap);
            break;
        case Picture::SpaceBar: p.drawPixmap(key.x, key.y, SpaceBarBitmap); break;
        case Picture::BottomKey: p.drawPixmap(key.x, key.y, BottomKeyBitmap); break;
        case Picture::Enter: p.drawPixmap(key.x, key.y, Image1); break;
        }
        if (!key.label.empty())
            p.drawText(key.labelX, key.labelY + labelAscent, ToQString(key.label));
    }
    for (const Point& at : LogoPositions) {
        if (QRect(QPoint(at.x, at.y), Logo.deviceIndependentSize().toSize()).intersects(area))
            p.drawPixmap(at.x, at.y, Logo);
    }
    for (const Point& at : HomeMarkPositions) {
        if (QRect(QPoint(at.x, at.y), Image2.deviceIndependentSize().toSize()).intersects(area))
            p.drawPixmap(at.x, at.y, Image2);
    }
}
