#include "ui/select_level/select_level_dialog.h"

#include "core/training/line_generator.h"
#include "ui/shell/desktop_window.h"
#include "ui/shell/fonts.h"
#include "ui/shell/qt_text.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

TForm2* Form2 = nullptr;

namespace {

constexpr int kLevels = 16;

// The letters level k adds stand at positions 2k and 2k + 1 of LevelLetters:
// `offset` 0 gives the first of each pair, 1 the second, separated by blanks
// so that in the fixed-pitch font they fall into columns 28 pixels apart.
QString LetterRow(int offset)
{
    Text row;
    for (int level = 1; level <= kLevels; ++level) {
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

}  // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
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
    TrackBar1->setRange(1, kLevels);
    TrackBar1->setValue(1);
    TrackBar1->setTickPosition(QSlider::TicksAbove);
    TrackBar1->setTickInterval(1);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);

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
    if (visible && !testAttribute(Qt::WA_WState_Created)) {
        winId();
        OfferOnlyMoveAndClose(this, true);
    }
    if (!visible)
        lastFocus = focusWidget();
    QDialog::setVisible(visible);
    // Hiding an active dialog moves its focus on to the next control; the
    // next opening must start where the user was when the dialog closed.
    if (visible && lastFocus)
        lastFocus->setFocus();
}
