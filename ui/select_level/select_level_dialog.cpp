#include "ui/select_level/select_level_dialog.h"

#include "core/line_source/levels.h"
#include "ui/shell/fixed_dialog.h"
#include "ui/shell/fonts.h"
#include "ui/shell/qt_text.h"

#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QStyleOption>

TForm2* Form2 = nullptr;

namespace {

// The letters level k adds stand at positions 2k and 2k + 1 of LevelLetters:
// `offset` 0 gives the first of each pair, 1 the second, separated by blanks
// so that in the fixed-pitch font they fall into columns 28 pixels apart.
QString LetterRow(int offset)
{
    Text row;
    for (int level = 1; level <= LevelCount; ++level) {
        if (level > 1)
            row += ' ';
        row += CharAt(LevelLetters, 2 * level + offset);
    }
    return ToQString(row);
}

QLabel* LetterLabel(QWidget* parent, int offset, int top)
{
    auto* label = new QLabel(LetterRow(offset), parent);
    label->setFont(MakeFont(Face::CourierNew, 24, true));
    label->move(16, top);
    label->adjustSize();
    return label;
}

// The slider's thumb is 32 pixels long, and it travels so that at every level
// its centre, and the level's tick, stand under the level's column of
// letters: 28 pixels apart, the first column 18 pixels in from the slider.
class TrackBarStyle : public QProxyStyle {
public:
    static constexpr int ThumbLength = 32;
    static constexpr int FirstColumn = 18;   // from the slider's left edge
    static constexpr int ColumnPitch = 28;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SliderLength)
            return ThumbLength;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        if (control == CC_Slider && (part == SC_SliderHandle || part == SC_SliderGroove))
            if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
                QStyleOptionSlider travel(*slider);
                travel.rect = TravelRect(*slider);
                return QProxyStyle::subControlRect(control, &travel, part, widget);
            }
        return QProxyStyle::subControlRect(control, option, part, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_Slider || !slider || !(slider->subControls & SC_SliderTickmarks)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionSlider rest(*slider);
        rest.subControls &= ~SC_SliderTickmarks;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);

        // A tick under the thumb's centre for every level, above the groove.
        QStyleOptionSlider at(*slider);
        painter->save();
        painter->setPen(slider->palette.color(QPalette::WindowText));
        const int top = slider->rect.top() + 2;
        for (int value = slider->minimum; value <= slider->maximum; ++value) {
            at.sliderPosition = value;
            const QRect thumb = subControlRect(CC_Slider, &at, SC_SliderHandle, widget);
            const int x = thumb.left() + thumb.width() / 2;
            painter->drawLine(x, top, x, top + 4);
        }
        painter->restore();
    }

private:
    // The part of the slider the thumb travels over.
    static QRect TravelRect(const QStyleOptionSlider& slider)
    {
        const int span = (slider.maximum - slider.minimum) * ColumnPitch + ThumbLength;
        const int left = slider.rect.left() + FirstColumn - ThumbLength / 2;
        return QRect(left, slider.rect.top(), span, slider.rect.height());
    }
};

}  // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, FixedDialogFlags)
{
    setWindowTitle(QStringLiteral("Выберете уровень"));
    setFixedSize(461, 173);
    setFont(MakeFont(Face::MSSansSerif, 11, false));
    // Its designed place, never centred; later showings keep where the user left it.
    move(190, 106);

    Label1 = LetterLabel(this, 0, 16);
    Label2 = LetterLabel(this, 1, 48);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setGeometry(5, 88, 457, 45);
    TrackBar1->setRange(1, LevelCount);
    TrackBar1->setValue(1);
    TrackBar1->setTickPosition(QSlider::TicksAbove);
    TrackBar1->setTickInterval(1);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);
    auto* trackStyle = new TrackBarStyle;
    trackStyle->setParent(TrackBar1);
    TrackBar1->setStyle(trackStyle);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(296, 136, 75, 24);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setGeometry(376, 136, 75, 24);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(TrackBar1, Button1);
    setTabOrder(Button1, Button2);
    TrackBar1->setFocus();
}

void TForm2::setVisible(bool visible)
{
    if (visible && !testAttribute(Qt::WA_WState_Created))
        GiveFixedFrame(this, true);
    if (!visible)
        lastFocus = focusWidget();
    QDialog::setVisible(visible);
    // Hiding an active dialog moves its focus on to the next control; the
    // next opening must start where the user was when the dialog closed.
    if (visible && lastFocus)
        lastFocus->setFocus();
}

std::optional<std::int32_t> TForm2::ChooseLevel(std::int32_t shown)
{
    TrackBar1->setValue(shown);
    if (ShowModal() != QDialog::Accepted)
        return std::nullopt;
    return TrackBar1->value();
}
