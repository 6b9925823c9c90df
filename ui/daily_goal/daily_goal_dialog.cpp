/*
 * Lets the user tick a daily goal and choose its minutes, and hands the choice back as a single
 * number in which 0 means no goal. The constructor fills the controls from the present goal and
 * wires the tick to the minutes box. Nothing is stored here: the caller reads Minutes() and has to
 * tell OK from Cancel by the dialog's result, since Minutes() answers the same way after both.
 */
#include "ui/daily_goal/daily_goal_dialog.h"

#include "core/practice_days/practice_history.h"
#include "ui/shell/fixed_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

// What the box offers when no goal was set before.
constexpr std::int32_t FirstGoalMinutes = 20;

}  // namespace

TDailyGoalDialog::TDailyGoalDialog(std::int32_t minutes, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Цель на день"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    GoalBox = new QCheckBox(QStringLiteral("Заниматься каждый день не меньше"), this);
    MinutesBox = new QSpinBox(this);
    // 0 is taken too, as no goal: out of the range the box would silently
    // keep the minutes it showed before.
    MinutesBox->setRange(0, practice_days::LongestGoalMinutes);
    MinutesBox->setSuffix(QStringLiteral(" мин"));
    // Needs the range set first: a spin box starts with a top of 99 and would cut a larger goal to
    // that.
    MinutesBox->setValue(minutes > 0 ? minutes : FirstGoalMinutes);
    GoalBox->setChecked(minutes > 0);
    // Set by hand because toggled is connected only further down and misses the first setChecked.
    MinutesBox->setEnabled(minutes > 0);
    row->addWidget(GoalBox);
    row->addWidget(MinutesBox);
    layout->addLayout(row);
    auto* note = new QLabel(QStringLiteral("Цель своя у каждого пользователя; день считается по местному времени."),
                            this);
    note->setTextFormat(Qt::PlainText);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(GoalBox, &QCheckBox::toggled, MinutesBox, &QWidget::setEnabled);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    MakeFixedDialog(this);
}

std::int32_t TDailyGoalDialog::Minutes() const { return GoalBox->isChecked() ? MinutesBox->value() : 0; }
