#include "ui/daily_goal/daily_goal_dialog.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DailyGoalDialogTest, IsOffUntilTicked)
{
    TDailyGoalDialog dialog(0);
    EXPECT_FALSE(dialog.GoalBox->isChecked());
    EXPECT_FALSE(dialog.MinutesBox->isEnabled());
    EXPECT_EQ(dialog.Minutes(), 0);
    QTest::mouseClick(dialog.GoalBox, Qt::LeftButton);
    EXPECT_TRUE(dialog.MinutesBox->isEnabled());
    EXPECT_EQ(dialog.Minutes(), 20);
    dialog.MinutesBox->setValue(45);
    EXPECT_EQ(dialog.Minutes(), 45);
}

TEST(DailyGoalDialogTest, ShowsTheGoalSetAndUntickedTurnsItOff)
{
    TDailyGoalDialog dialog(30);
    EXPECT_TRUE(dialog.GoalBox->isChecked());
    EXPECT_EQ(dialog.Minutes(), 30);
    dialog.MinutesBox->setValue(99999);
    EXPECT_EQ(dialog.Minutes(), 24 * 60) << "no day is longer";
    QTest::mouseClick(dialog.GoalBox, Qt::LeftButton);
    EXPECT_EQ(dialog.Minutes(), 0);
}

}  // namespace

TEST(DailyGoalDialogTest, TypedMinutesAreTakenAsTypedAndZeroIsNoGoal)
{
    // What the keyboard leaves in the box when Enter takes the dialog.
    const struct {
        const char* typed;
        std::int32_t minutes;
    } rows[] = {
        {"45", 45},
        {"0", 0},        // no goal, not the 20 the box showed before
        {"2000", 200},   // the last digit would pass the longest day: not taken
        {"1x5", 15},     // letters are not taken
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        TDailyGoalDialog dialog(20);
        dialog.show();
        dialog.MinutesBox->setFocus();
        QTest::keyClick(dialog.MinutesBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.MinutesBox, QString::fromLatin1(row.typed));
        QTest::keyClick(dialog.MinutesBox, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Enter is OK";
        EXPECT_EQ(dialog.Minutes(), row.minutes);
    }
}
