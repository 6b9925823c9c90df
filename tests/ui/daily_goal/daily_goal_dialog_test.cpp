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
