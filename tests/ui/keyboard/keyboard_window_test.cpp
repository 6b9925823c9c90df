#include "ui/keyboard/keyboard_window.h"
#include "support/temp_dir.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keyboard centres itself on the screen, so its pixels are checked on a
// screen of a known width: one 1024x768 offscreen screen, set up before the
// shared main creates the application.
const bool ScreenSet = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" STUKOTEI_SOURCE_DIR "/tests/ui/keyboard/screens.json");
    return true;
}();

constexpr int Left = 167;  // (1024 - 690) / 2
constexpr int Top = 32;

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

class KeyboardWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ScreenSet);
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 1024) << "the screen config was not taken";
    }

    // A pixel of the painted window, in the keyboard's own coordinates.
    QColor At(int x, int y) const { return shot.pixelColor(Left + x, Top + y); }
    void Shoot() { shot = form.grab().toImage(); }

    TForm4 form;
    QImage shot;
};

TEST_F(KeyboardWindow, DocksAlongTheBottomWithoutTakingTheFocus)
{
    EXPECT_EQ(form.geometry(), QRect(0, 768 - 291, 1024, 291));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "a strip of the screen's width is no window to maximise";
    EXPECT_EQ(form.KeyboardLeft(), Left);
    EXPECT_EQ(form.KeyboardTop(), Top);
    const Qt::WindowFlags flags = form.windowFlags();
    // Not a Qt::Tool, which Qt makes transient for the program.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(form.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(form.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(form.testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(KeyboardWindow, KeyImagesAreKeycapsOfTheirColours)
{
    const struct {
        int index;
        QColor topLeft, bottomRight;
    } images[] = {
        {0, Rgb(194, 194, 194), Rgb(219, 219, 219)}, {1, Rgb(210, 174, 174), Rgb(229, 206, 206)},
        {2, Rgb(174, 194, 210), Rgb(206, 219, 229)}, {3, Rgb(255, 174, 174), Rgb(255, 206, 206)},
        {4, Rgb(174, 241, 255), Rgb(206, 255, 255)},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.index);
        const QImage key = form.KeyImage(image.index).toImage();
        ASSERT_EQ(key.size(), QSize(46, 46));
        EXPECT_EQ(key.pixelColor(6, 6), image.topLeft);
        EXPECT_EQ(key.pixelColor(39, 39), image.bottomRight);
        EXPECT_NE(key.pixelColor(5, 23), image.topLeft) << "the face is inset 6 pixels";
        // Relief: a light left bevel, a darker right one, a deep outline.
        EXPECT_GT(key.pixelColor(3, 23).lightness(), key.pixelColor(42, 23).lightness());
        EXPECT_LT(key.pixelColor(0, 23).lightness(), key.pixelColor(42, 23).lightness());
        EXPECT_LT(key.pixelColor(45, 23).lightness(), key.pixelColor(42, 23).lightness());
    }
}

TEST_F(KeyboardWindow, WideKeysKeepBothEndsAndRepeatColumn23InTheMiddle)
{
    for (auto [width, index] : {std::pair{58, 0}, {103, 1}, {127, 2}, {285, 0}}) {
        SCOPED_TRACE(width);
        QPixmap bitmap;
        form.MakeWideKey(bitmap, width, index);
        const QImage wide = bitmap.toImage(), key = form.KeyImage(index).toImage();
        ASSERT_EQ(wide.size(), QSize(width, 46));
        for (int y = 0; y < 46; ++y) {
            for (int x = 0; x < width; ++x) {
                const int from = x < 23 ? x : x >= width - 23 ? x - (width - 46) : 23;
                ASSERT_EQ(wide.pixel(x, y), key.pixel(from, y)) << "at " << x << "," << y;
            }
        }
    }
}

TEST_F(KeyboardWindow, PaintsKeysInZoneColoursOnBlack)
{
    Shoot();
    const QImage grey = form.KeyImage(0).toImage();
    const struct {
        const char* what;
        int x, y;
        QColor expected;
    } pixels[] = {
        {"Ё, zone 1, face top-left", 6, 6, Rgb(210, 174, 174)},
        {"Ё, zone 1, face bottom-right", 39, 39, Rgb(229, 206, 206)},
        {"3, zone 2", 3 * 46 + 6, 6, Rgb(174, 194, 210)},
        {"Й, zone 1", 69 + 6, 46 + 6, Rgb(210, 174, 174)},
        {"А, zone 2, not lit", 218 + 6, 92 + 6, Rgb(174, 194, 210)},
        {"О, zone 1, not lit", 356 + 6, 92 + 6, Rgb(210, 174, 174)},
        {"Я, zone 1", 103 + 6, 138 + 6, Rgb(210, 174, 174)},
        {"left Shift from image 1", 6, 138 + 6, Rgb(210, 174, 174)},
        {"right Shift from image 2", 563 + 6, 138 + 6, Rgb(174, 194, 210)},
        {"space bar from image 0", 174 + 6, 184 + 6, Rgb(194, 194, 194)},
        {"home-key mark on А, top", 234, 122, Rgb(229, 229, 229)},
        {"home-key mark on А, middle", 240, 123, Rgb(216, 216, 216)},
        {"home-key mark on О, bottom", 372 + 13, 124, Rgb(119, 119, 119)},
        {"above the keyboard", 300, -10, Qt::black},
        {"left of the keyboard", -100, 100, Qt::black},
        {"right of the keyboard", 700, 100, Qt::black},
        {"below the keyboard", 300, 240, Qt::black},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(At(p.x, p.y), p.expected) << p.what;

    // Ъ appears whole over the Enter key's black corner, then a black gap.
    const QImage zone2 = form.KeyImage(2).toImage();
    for (int y = 46; y <= 92; ++y) {
        if (y < 92) {
            EXPECT_EQ(At(620, y), zone2.pixelColor(45, y - 46)) << "Ъ's right outline, row " << y;
        }
        for (int x = 621; x <= 626; ++x)
            EXPECT_EQ(At(x, y), QColor(Qt::black)) << x << "," << y;
        EXPECT_NE(At(627, y), QColor(Qt::black)) << "the upper part of Enter, row " << y;
    }

    // The space bar carries no label: its middle is column 23 of the grey key.
    for (int y = 0; y < 46; ++y)
        for (int x = 174 + 23; x < 174 + 285 - 23; ++x)
            ASSERT_EQ(At(x, 184 + y), grey.pixelColor(23, y)) << x << "," << y;

    // Tab is the whole grey key stretched: outlines at both ends.
    EXPECT_EQ(At(0, 70), grey.pixelColor(0, 24));
    EXPECT_EQ(At(68, 70), grey.pixelColor(45, 24));
}

TEST_F(KeyboardWindow, TheUnlabelledBottomKeysCarryTheLogo)
{
    Shoot();
    for (int keyX : {58, 517}) {
        int dark = 0;
        for (int y = 184 + 6; y < 184 + 40; ++y)
            for (int x = keyX + 6; x < keyX + 52; ++x)
                dark += At(x, y).lightness() < 60;
        EXPECT_GT(dark, 100) << "key at " << keyX;
    }
}

TEST_F(KeyboardWindow, TheNextKeyLightsInTheBrightFormOfItsZone)
{
    const struct {
        const char* typed;
        QColor a, o, dot;  // face top-left of А, О and the full stop after the call
    } steps[] = {
        {"о", Rgb(174, 194, 210), Rgb(255, 174, 174), Rgb(174, 194, 210)},
        {"а", Rgb(174, 241, 255), Rgb(210, 174, 174), Rgb(174, 194, 210)},
        {".", Rgb(174, 194, 210), Rgb(210, 174, 174), Rgb(174, 241, 255)},
        {" ", Rgb(174, 194, 210), Rgb(210, 174, 174), Rgb(174, 194, 210)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        form.HighlightKey(W(step.typed));
        Shoot();
        EXPECT_EQ(At(218 + 6, 98), step.a);
        EXPECT_EQ(At(356 + 6, 98), step.o);
        EXPECT_EQ(At(103 + 9 * 46 + 6, 144), step.dot);
    }
}

// With the whole keyboard a digit or mark lights its number-row key, ё the Ё
// key, and a capital or shifted mark the other hand's Shift beside its key,
// each in the bright form of its colour; the rest stays as it is.
TEST_F(KeyboardWindow, TheWholeKeyboardLightsTheNumberRowYoAndTheOtherHandsShift)
{
    const QColor pink = Rgb(210, 174, 174), blue = Rgb(174, 194, 210);
    const QColor brightPink = Rgb(255, 174, 174), brightCyan = Rgb(174, 241, 255);
    const struct {
        const char* typed;
        int keyX, keyY;  // the key's face, top-left
        QColor key;
        QColor leftShift, rightShift;
    } steps[] = {
        {"7", 46 * 7 + 6, 6, brightPink, pink, blue},     // the number row's own colour 1
        {"3", 46 * 3 + 6, 6, brightCyan, pink, blue},     // and its colour 2
        {"!", 46 * 1 + 6, 6, brightPink, pink, brightCyan},  // on the 1 key, left hand: the right Shift
        {":", 46 * 6 + 6, 6, brightCyan, brightPink, blue},  // on the 6 key, right hand: the left Shift
        {"ё", 6, 6, brightPink, pink, blue},
        {"А", 218 + 6, 98, brightCyan, pink, brightCyan},
        {"О", 356 + 6, 98, brightPink, brightPink, blue},
        {",", 103 + 9 * 46 + 6, 144, brightCyan, brightPink, blue},  // on the full stop's key
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        form.HighlightKey(W(step.typed), true);
        Shoot();
        EXPECT_EQ(At(step.keyX, step.keyY), step.key);
        EXPECT_EQ(At(6, 144), step.leftShift);
        EXPECT_EQ(At(563 + 6, 144), step.rightShift);
        const KeyStates none;
        EXPECT_EQ(form.PaintWhole(form.States()), shot) << "a paint shows the states";
        EXPECT_NE(form.PaintWhole(none), shot) << "something is lit";
    }
    // Without the whole keyboard the same characters light no key beyond the letter rows.
    form.HighlightKey(W("!"));
    Shoot();
    EXPECT_EQ(shot, form.PaintWhole(KeyStates{}));
}

// Where two pictures part, or "" when they are the same.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return "window pixel " + std::to_string(col) + "," + std::to_string(row);
    return "";
}

// Records what each paint of a window was asked to cover.
struct PaintRecorder : QObject {
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted |= static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

class ShownKeyboardWindow : public KeyboardWindow {
protected:
    void SetUp() override
    {
        KeyboardWindow::SetUp();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // What the window's backing store holds: the pixels the screen shows,
    // however they were painted.
    QImage OnScreen() const { return form.screen()->grabWindow(form.winId()).toImage(); }
};

TEST_F(ShownKeyboardWindow, HighlightIsPaintedBeforeItReturns)
{
    PaintRecorder recorder;
    form.installEventFilter(&recorder);
    // No event loop runs between a call and the check of the screen after it.
    form.HighlightKey(W("о"));
    EXPECT_GE(recorder.paints, 1);
    EXPECT_EQ(QColor(OnScreen().pixel(Left + 356 + 6, Top + 98)), Rgb(255, 174, 174)) << "О lit";
    form.HighlightKey(W("а"));
    const QImage screen = OnScreen();
    EXPECT_EQ(QColor(screen.pixel(Left + 218 + 6, Top + 98)), Rgb(174, 241, 255)) << "А lit";
    EXPECT_EQ(QColor(screen.pixel(Left + 356 + 6, Top + 98)), Rgb(210, 174, 174)) << "О back to its zone";
    form.removeEventFilter(&recorder);
}

TEST_F(ShownKeyboardWindow, AHighlightRepaintsOnlyTheKeyThatWentOutAndTheKeyThatLitUp)
{
    form.HighlightKey(W("ф"));
    PaintRecorder recorder;
    form.installEventFilter(&recorder);
    form.HighlightKey(W("ъ"));
    const QRect f(Left + 80, Top + 92, 46, 46), hard(Left + 69 + 11 * 46, Top + 46, 46, 46);
    EXPECT_EQ(recorder.painted, QRegion(f) | hard);
    form.removeEventFilter(&recorder);
}

// Every key lights and goes out again, in the rows' order and across them,
// beside Enter (Ъ) and under the home-key marks (А, О); a key typed twice, and
// characters that light none, come between.
TEST_F(ShownKeyboardWindow, AfterAnySequenceOfHighlightsTheScreenIsAFreshWholePaint)
{
    std::vector<Text> sequence;
    for (const Text* row : {&UpperRowKeys, &HomeRowKeys, &LowerRowKeys})
        for (char key : *row)
            sequence.emplace_back(1, key);
    for (const char* extra : {"о", "о", " ", " ", "ё", "1", "ъ", "", "аб", "э"})
        sequence.push_back(W(extra));
    for (const Text& typed : sequence) {
        SCOPED_TRACE("after " + cp1251::ToUtf8(typed));
        form.HighlightKey(typed);
        const QImage screen = OnScreen();

        TForm4 fresh;
        fresh.HighlightKey(typed);
        ASSERT_EQ(fresh.size(), form.size());
        ASSERT_EQ(FirstDifference(screen, fresh.grab().toImage()), "");
        ASSERT_EQ(FirstDifference(screen, fresh.PaintWhole(fresh.States())), "");
    }
}

TEST_F(ShownKeyboardWindow, AWholeKeyboardHighlightRepaintsOnlyTheKeysThatChanged)
{
    form.HighlightKey(W("5"), true);
    PaintRecorder recorder;
    form.installEventFilter(&recorder);
    form.HighlightKey(W("А"), true);
    const QRect five(Left + 5 * 46, Top, 46, 46), a(Left + 218, Top + 92, 46, 46),
        rightShift(Left + 563, Top + 138, 127, 46);
    EXPECT_EQ(recorder.painted, QRegion(five) | a | rightShift);
    form.removeEventFilter(&recorder);
}

// Digits, marks, ё and capitals light and go out in any order, the whole
// keyboard switched on and off between them: the screen is always what a
// fresh window painting the same states shows.
TEST_F(ShownKeyboardWindow, AfterAnySequenceOfWholeKeyboardHighlightsTheScreenIsAFreshWholePaint)
{
    const struct {
        const char* typed;
        bool wholeKeyboard;
    } sequence[] = {{"1", true}, {"!", true}, {"№", true}, {"ё", true}, {"Ё", true}, {"А", true}, {"О", true},
                    {",", true}, {".", true}, {"-", true}, {"0", true}, {"Ъ", true}, {"(", true}, {"а", false},
                    {"Ж", true}, {" ", true}, {"%", true}, {"?", true}, {"э", false}, {"\\", true}, {"/", true}};
    for (const auto& step : sequence) {
        SCOPED_TRACE(std::string("after ") + step.typed + (step.wholeKeyboard ? " (whole keyboard)" : ""));
        form.HighlightKey(W(step.typed), step.wholeKeyboard);
        const QImage screen = OnScreen();

        TForm4 fresh;
        fresh.HighlightKey(W(step.typed), step.wholeKeyboard);
        ASSERT_EQ(FirstDifference(screen, fresh.grab().toImage()), "");
        ASSERT_EQ(FirstDifference(screen, fresh.PaintWhole(fresh.States())), "");
    }
}

TEST_F(KeyboardWindow, APaintAfterTheWindowChangedItsWidthStillShowsTheWholeKeyboard)
{
    form.HighlightKey(W("ы"));
    Shoot();
    for (int width : {800, 1280}) {
        SCOPED_TRACE(width);
        form.setFixedSize(width, TForm4::ClientHeight);
        // Painted over a colour the window never shows, so that any pixel the
        // paint leaves out stands out.
        QImage resized(form.size(), QImage::Format_RGB32);
        resized.fill(Qt::magenta);
        form.render(&resized);
        EXPECT_EQ(FirstDifference(resized, form.PaintWhole(form.States())), "");
        // The keys stay where they were: the keyboard is centred on the screen.
        EXPECT_EQ(FirstDifference(resized.copy(0, 0, 800, 291), shot.copy(0, 0, 800, 291)), "");
    }
}

}  // namespace
