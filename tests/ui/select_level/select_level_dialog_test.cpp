/*
 * Checks the level dialog: its fixed layout, the two rows of letters over a slider from 1 to 16,
 * the keys that move it and the ways to close it. ExecWith runs the dialog modally and performs an
 * action from inside its loop; the chosen level is then read from the slider and the decision from
 * the modal result. The last test measures pixels, tying the slider's ticks and thumb to the
 * letters' columns.
 */
#include "ui/select_level/select_level_dialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the dialog modally and acts on it once its loop is running.
int ExecWith(TForm2& form, const std::function<void()>& action)
{
    // Queued before the modal loop starts and fired by it, so the action finds the dialog open.
    // The form as context cancels a pending timer when the dialog is destroyed.
    QTimer::singleShot(0, &form, [&] {
        action();
        QTimer::singleShot(500, &form, [&] {  // never leave the test hanging
            // Closing with -1 differs from both results of the dialog, so a close that did not
            // work shows up as a wrong result and not as a hang.
            if (form.isVisible())
                form.done(-1);
        });
    });
    return form.ShowModal();
}

}  // namespace

TEST(LevelDialog, IsAFixedDialogAtItsDesignedPlace)
{
    TForm2 form;
    EXPECT_EQ(form.windowTitle(), "Выберете уровень");
    EXPECT_EQ(form.size(), QSize(461, 173));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    // Unlike the minimize and maximize buttons the close box is wanted here: it is one of the ways
    // to cancel.
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    form.show();
    EXPECT_EQ(form.pos(), QPoint(190, 106));
    EXPECT_EQ(form.focusWidget(), form.TrackBar1);
    // The fixed place is for the first showing; after a move the dialog reopens where it was left.
    form.move(300, 250);
    form.hide();
    form.show();
    EXPECT_EQ(form.pos(), QPoint(300, 250));

    EXPECT_EQ(form.TrackBar1->geometry(), QRect(5, 88, 457, 45));
    EXPECT_EQ(form.Button1->geometry(), QRect(296, 136, 75, 24));
    EXPECT_EQ(form.Button2->geometry(), QRect(376, 136, 75, 24));
    EXPECT_EQ(form.Button1->text(), "OK");
    EXPECT_EQ(form.Button2->text(), "Отмена");
    EXPECT_TRUE(form.Button1->isDefault());
}

TEST(LevelDialog, LettersStandInSixteenColumnsOverTheLevels)
{
    TForm2 form;
    // Level k's column: the k-th letter above, its pair below.
    EXPECT_EQ(form.Label1->text(), "а в ы ф п к е м и у с щ й я ю э");
    EXPECT_EQ(form.Label2->text(), "о л д ж р г н ь т ш ц ч з б х ъ");
    for (const QLabel* label : {form.Label1, form.Label2}) {
        SCOPED_TRACE(label->text().toStdString());
        const QFontMetrics metrics(label->font());
        EXPECT_TRUE(label->font().bold());
        // Each column is a letter and a blank, so level k's letter starts after 2 × (k - 1)
        // characters. For column 3 the six characters before it must take 3 × 28 = 84 pixels,
        // which holds only if letters and blanks are equally wide, 14 pixels each.
        for (int column = 0; column < 16; ++column)
            EXPECT_EQ(metrics.horizontalAdvance(label->text().left(2 * column)), 28 * column) << column;
        EXPECT_EQ(label->x(), 16);
        // The label is exactly as wide as its text, so no letter is cut off.
        EXPECT_EQ(label->width(), metrics.horizontalAdvance(label->text()));
    }
    EXPECT_EQ(form.Label1->y(), 16);
    EXPECT_EQ(form.Label2->y(), 48);
}

TEST(LevelDialog, SliderStaysWithinTheLevels)
{
    TForm2 form;
    QSlider* slider = form.TrackBar1;
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);
    EXPECT_EQ(slider->tickInterval(), 1);
    EXPECT_EQ(slider->value(), 1);

    // An arrow moves by 1 and a page key by 2, and both stop at the ends: 15 with Page Up gives
    // 16, not 17, and 2 with Page Down gives 1, not 0.
    const struct {
        int from;
        Qt::Key key;
        int to;
    } steps[] = {
        {5, Qt::Key_Right, 6},  {5, Qt::Key_Left, 4},     {5, Qt::Key_PageUp, 7}, {5, Qt::Key_PageDown, 3},
        {16, Qt::Key_Right, 16}, {1, Qt::Key_Left, 1},    {15, Qt::Key_PageUp, 16}, {2, Qt::Key_PageDown, 1},
        {8, Qt::Key_End, 16},   {8, Qt::Key_Home, 1},
    };
    for (const auto& step : steps) {
        slider->setValue(step.from);
        QTest::keyClick(slider, step.key);
        EXPECT_EQ(slider->value(), step.to) << "from " << step.from << " key " << std::hex << step.key;
    }
    // Values set by the program are held to the same range: 0 becomes 1 and 40 becomes 16.
    slider->setValue(0);
    EXPECT_EQ(slider->value(), 1);
    slider->setValue(40);
    EXPECT_EQ(slider->value(), 16);
}

TEST(LevelDialog, ModalResultFollowsHowItCloses)
{
    const struct {
        const char* what;
        std::function<void(TForm2&)> close;
        int result;
    } cases[] = {
        {"Enter on the slider", [](TForm2& f) { QTest::keyClick(f.TrackBar1, Qt::Key_Return); }, QDialog::Accepted},
        {"OK clicked", [](TForm2& f) { QTest::mouseClick(f.Button1, Qt::LeftButton); }, QDialog::Accepted},
        {"Escape", [](TForm2& f) { QTest::keyClick(f.TrackBar1, Qt::Key_Escape); }, QDialog::Rejected},
        {"Отмена clicked", [](TForm2& f) { QTest::mouseClick(f.Button2, Qt::LeftButton); }, QDialog::Rejected},
        {"close box", [](TForm2& f) { f.close(); }, QDialog::Rejected},
    };
    // One dialog serves all cases, so each also shows that it can be opened again after the
    // previous way of closing.
    TForm2 form;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to 4 each time, so that the 5 found at the end comes from this round's key press.
        form.TrackBar1->setValue(4);
        const int result = ExecWith(form, [&] {
            QTest::keyClick(form.TrackBar1, Qt::Key_Right);
            c.close(form);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(form.isVisible());
        // The slider keeps the moved value even after a cancel: nothing is put back, and a caller
        // has to look at the modal result before using the level.
        EXPECT_EQ(form.TrackBar1->value(), 5);
    }
}

// Return leaves the focus on the slider, while a click takes it to the button; the dialog opens
// again with whichever had it.
TEST(LevelDialog, ReopensWithTheFocusWhereItClosed)
{
    TForm2 form;
    EXPECT_EQ(ExecWith(form, [&] { QTest::keyClick(form.TrackBar1, Qt::Key_Return); }), QDialog::Accepted);
    form.show();
    EXPECT_EQ(form.focusWidget(), form.TrackBar1);
    form.hide();

    EXPECT_EQ(ExecWith(form, [&] { QTest::mouseClick(form.Button2, Qt::LeftButton); }), QDialog::Rejected);
    form.show();
    EXPECT_EQ(form.focusWidget(), form.Button2);
}

// Every level's tick and the thumb's centre stand under the level's column of
// letters (centred 7 pixels right of each letter's cell, 28 pixels apart);
// the thumb is 32 pixels long.
TEST(LevelDialog, EachTickAndTheThumbStandUnderTheirColumn)
{
    TForm2 form;
    form.show();
    QSlider* slider = form.TrackBar1;
    const QFontMetrics metrics(form.Label1->font());
    // The width of one letter's cell, 14 pixels in this font; the blank after it is as wide, so
    // two cells make a column.
    const int cell = metrics.horizontalAdvance(QStringLiteral("а"));
    const auto column = [&](int level) {  // in the slider's coordinates
        // The label's x is relative to the dialog, so the slider's own x is taken off. Level 1
        // gives 16 + 0 + 7 - 5 = 18, and level 16 gives 18 + 15 × 28 = 438.
        return form.Label1->x() + 2 * cell * (level - 1) + cell / 2 - slider->x();
    };
    const auto dark = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };

    // Both ends, their neighbours and one in the middle: an error of scale would grow towards an
    // end, and one of offset would show at each.
    for (int level : {1, 2, 8, 15, 16}) {
        SCOPED_TRACE(level);
        slider->setValue(level);
        const QImage shot = slider->grab().toImage();
        // The ticks: a dark column at each level's place in the band above
        // the groove, and light columns beside it.
        for (int tickLevel = 1; tickLevel <= 16; ++tickLevel) {
            const int x = column(tickLevel);
            bool tick = false, besideTick = false;
            for (int y = 0; y < 10; ++y) {
                tick = tick || dark(shot, x, y);
                // Three pixels to either side must be light over the whole band; otherwise any
                // dark area there would pass for a tick.
                besideTick = besideTick || dark(shot, x - 3, y) || dark(shot, x + 3, y);
            }
            EXPECT_TRUE(tick) << "tick " << tickLevel << " at x " << x;
            EXPECT_FALSE(besideTick) << "tick " << tickLevel;
        }
        // The thumb: the style's handle, centred under the column.
        QStyleOptionSlider option;
        // QSlider's own way of filling this option is protected, so it is filled by hand. The
        // range, position and tick settings must match the slider, or the style would compute the
        // handle of another one.
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->value();
        option.sliderValue = slider->value();
        option.tickPosition = slider->tickPosition();
        option.tickInterval = slider->tickInterval();
        option.subControls = QStyle::SC_SliderHandle;
        const QRect thumb = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        EXPECT_EQ(thumb.width(), 32);
        // Half of the even width is added to the left edge because QRect::center() rounds down and
        // would give one pixel less. At level 1 the thumb starts at 18 - 16 = 2.
        EXPECT_EQ(thumb.left() + thumb.width() / 2, column(level));
        // And it is drawn there: its outline at both ends, on the groove's row.
        const int row = thumb.center().y();
        // The pixel just inside the end is compared with one outside it. The outer points stay in
        // the picture: 2 - 2 = 0 at level 1, and 453 + 2 = 455 at level 16, in a slider 457 pixels
        // wide.
        EXPECT_NE(shot.pixel(thumb.left() + 1, row), shot.pixel(thumb.left() - 2, row)) << "left end";
        EXPECT_NE(shot.pixel(thumb.right() - 1, row), shot.pixel(thumb.right() + 2, row)) << "right end";
    }
}
