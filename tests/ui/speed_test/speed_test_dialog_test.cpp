/*
 * Builds the dialog from offered texts and a last choice, then checks what Choice() reports, in
 * part after real clicks on its buttons.
 */
#include "support/temp_dir.h"
#include "ui/speed_test/speed_test_dialog.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using speed_test::Material;

namespace {

// The numbers 7 and 12 differ from the rows 0 and 1, so a row index returned in place of a text's
// number fails the tests.
const std::vector<TestTextChoice> Texts{{7, W("Мцыри — 10 %")}, {12, W("Мастер и Маргарита — 37 %")}};

TEST(SpeedTestDialogTest, OffersTheFourLengthsAndWordsFirst)
{
    TSpeedTestDialog dialog(Texts, TestChoice{});
    ASSERT_EQ(dialog.LengthButtons.size(), 4u);
    EXPECT_EQ(dialog.LengthButtons[3]->text().toStdString(), "10 мин");
    EXPECT_EQ(dialog.Choice(), (TestChoice{1, Material::Words, std::nullopt}));
    EXPECT_FALSE(dialog.TextBox->isEnabled());

    QTest::mouseClick(dialog.LengthButtons[2], Qt::LeftButton);
    QTest::mouseClick(dialog.TextButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.TextBox->isEnabled());
    // Row 1 holds text 12, hence the 12 below.
    dialog.TextBox->setCurrentIndex(1);
    EXPECT_EQ(dialog.Choice(), (TestChoice{5, Material::Text, 12}));
}

TEST(SpeedTestDialogTest, ShowsTheLastChoiceAgainWhileItsTextIsOffered)
{
    TSpeedTestDialog dialog(Texts, TestChoice{10, Material::Text, 12});
    EXPECT_EQ(dialog.Choice(), (TestChoice{10, Material::Text, 12}));
    EXPECT_EQ(dialog.TextBox->currentText().toStdString(), "Мастер и Маргарита — 37 %");
}

TEST(SpeedTestDialogTest, WithoutATextLeftToTypeOnlyWordsCanBeChosen)
{
    // Text 12 is not in the empty list: the choice falls back to words and drops the text, but
    // keeps the 3 minutes.
    TSpeedTestDialog dialog({}, TestChoice{3, Material::Text, 12});
    EXPECT_FALSE(dialog.TextButton->isEnabled());
    EXPECT_EQ(dialog.Choice(), (TestChoice{3, Material::Words, std::nullopt}));
}

}  // namespace
