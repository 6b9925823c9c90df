// The on-screen keyboard docked along the bottom of the screen. It only paints:
// the key states come from the core, the pictures are made once at creation.
// The keyboard with no key lit is kept as one picture of the window, so that a
// highlight repaints just the key that went out and the key that lit up.
#pragma once

#include "core/keyboard/keyboard.h"
#include "core/text/text.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <array>
#include <vector>

class QPainter;

class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // Lights the key of `text` (one character) and repaints at once; with
    // `wholeKeyboard`, beyond the letter rows too (KeyStates::HighlightWholeKeyboard).
    void HighlightKey(const Text& text, bool wholeKeyboard = false);

    // The whole window drawn item by item for `keyStates`, in the window's size
    // and pixel ratio: what any paint of the window shows.
    QImage PaintWhole(const KeyStates& keyStates) const;

    // Fills `bitmap` with a key `width` (at least 46) pixels wide made from key
    // image `imageIndex`: its left and right halves kept as they are, the middle
    // filled with copies of column 23.
    void MakeWideKey(QPixmap& bitmap, int width, int imageIndex) const;

    const QPixmap& KeyImage(int index) const { return ImageList1.at(static_cast<std::size_t>(index)); }
    const KeyStates& States() const { return states; }
    int KeyboardLeft() const { return keyboardLeft; }
    int KeyboardTop() const { return keyboardTop; }

    static constexpr int ClientHeight = 291;

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DockAtBottom();
    // Draws, in keyboard coordinates and in painting order, every item of
    // `layout` and every mark that reaches into `area`.
    void FormPaint(QPainter& p, const std::vector<KeyPlace>& layout, const QRect& area) const;
    // Where the lit keys lie in the window; empty while none is lit.
    QRegion LitKeysArea() const;

    std::array<QPixmap, 5> ImageList1;
    QPixmap Image1;  // the Enter key
    QPixmap Image2;  // the home-key mark
    QPixmap Logo;
    QPixmap PlainKeyBitmap;
    QPixmap LeftShiftBitmap;
    QPixmap RightShiftBitmap;
    QPixmap LitLeftShiftBitmap;   // the Shift of the other hand, lit for a capital or a shifted mark
    QPixmap LitRightShiftBitmap;
    QPixmap SpaceBarBitmap;
    QPixmap BottomKeyBitmap;

    QFont labelFont;
    int labelAscent = 0;
    KeyStates states;
    std::vector<KeyPlace> keys;      // the layout for `states`
    std::vector<QRect> keyBounds;    // what each item of the layout covers, label included
    std::vector<std::size_t> litKeys;  // indices into `keys`: the key, and the Shift that goes with it
    int keyboardLeft = 0;
    int keyboardTop = ::KeyboardTop;
};

extern TForm4* Form4;
