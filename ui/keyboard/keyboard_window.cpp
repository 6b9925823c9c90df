#include "ui/keyboard/keyboard_window.h"

#include "ui/keyboard/key_pictures.h"
#include "ui/shell/fonts.h"
#include "ui/shell/qt_text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

TForm4* Form4 = nullptr;

namespace {

constexpr int kLabelPixels = 13;  // 10 points

}  // namespace

TForm4::TForm4(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(QStringLiteral("Form4"));
    // The keys typed go to the main window, whatever happens to this one.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Only the main window's closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Every paint covers the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    labelFont = MakeFont(Face::MSSansSerif, kLabelPixels, true);
    labelAscent = QFontMetrics(labelFont).ascent();

    for (int i = 0; i < static_cast<int>(ImageList1.size()); ++i)
        ImageList1[static_cast<std::size_t>(i)] = QPixmap::fromImage(MakeKeyImage(i));
    Image1 = QPixmap::fromImage(MakeEnterPicture(labelFont));
    Image2 = QPixmap::fromImage(MakeHomeKeyMark());
    Logo = QPixmap::fromImage(MakeLogo());

    PlainKeyBitmap = ImageList1[GreyKey].copy();
    MakeWideKey(LeftShiftBitmap, 103, Zone1Key);
    MakeWideKey(RightShiftBitmap, 127, Zone2Key);
    MakeWideKey(SpaceBarBitmap, 285, GreyKey);
    MakeWideKey(BottomKeyBitmap, 58, GreyKey);

    // Centred on the whole primary screen once; a later change of resolution
    // moves the keys no more, only the window follows the work area.
    const QScreen* screen = QGuiApplication::primaryScreen();
    keyboardLeft = KeyboardLeftFor(screen ? screen->geometry().width() : KeyboardWidth);
    keyboardTop = ::KeyboardTop;

    DockAtBottom();
    if (screen)
        connect(screen, &QScreen::availableGeometryChanged, this, &TForm4::DockAtBottom);
}

void TForm4::DockAtBottom()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(width(), ClientHeight);
        return;
    }
    const QRect area = screen->availableGeometry();
    setGeometry(area.x(), area.y() + area.height() - ClientHeight, area.width(), ClientHeight);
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

void TForm4::HighlightKey(const Text& text)
{
    states.HighlightKey(text);
    // The main window goes on judging keys, and may block, before the event
    // loop runs again: the new key must be on the screen now.
    repaint();
}

void TForm4::paintEvent(QPaintEvent*)
{
    FormPaint();
}

void TForm4::FormPaint()
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.translate(keyboardLeft, keyboardTop);
    p.setFont(labelFont);
    p.setPen(Qt::black);

    for (const KeyPlace& key : KeyboardLayout(states)) {
        switch (key.picture) {
        case Picture::KeyImage: p.drawPixmap(key.x, key.y, KeyImage(key.image)); break;
        case Picture::StretchedPlainKey:
            p.drawPixmap(QRect(key.x, key.y, key.width, key.height), PlainKeyBitmap);
            break;
        case Picture::LeftShift: p.drawPixmap(key.x, key.y, LeftShiftBitmap); break;
        case Picture::RightShift: p.drawPixmap(key.x, key.y, RightShiftBitmap); break;
        case Picture::SpaceBar: p.drawPixmap(key.x, key.y, SpaceBarBitmap); break;
        case Picture::BottomKey: p.drawPixmap(key.x, key.y, BottomKeyBitmap); break;
        case Picture::Enter: p.drawPixmap(key.x, key.y, Image1); break;
        }
        if (!key.label.empty())
            p.drawText(key.labelX, key.labelY + labelAscent, ToQString(key.label));
    }
    for (const Point& at : LogoPositions)
        p.drawPixmap(at.x, at.y, Logo);
    for (const Point& at : HomeMarkPositions)
        p.drawPixmap(at.x, at.y, Image2);
}
