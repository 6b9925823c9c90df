// The program's windows go down and come back together, and the keys come
// back to the main window when a dialog closes.
#include "ui/shell/window_group.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WindowGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.resize(300, 200);
        strip.resize(300, 50);
        main.show();
        strip.show();
        dialog.setModal(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }

    static bool Minimised(const QWidget& w) { return w.windowState() & Qt::WindowMinimized; }

    QMainWindow main;
    QWidget strip;
    QDialog dialog{&main};
    WindowGroup group{&main, &strip};
};

TEST_F(WindowGroupTest, TheStripGoesAndComesBackWithTheMainWindow)
{
    main.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(strip.isVisible());
    main.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(strip.isVisible());
}

TEST_F(WindowGroupTest, AMinimisedModalDialogTakesTheProgramDownAndComesBackWithIt)
{
    dialog.show();
    dialog.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(Minimised(main)) << "no main window left that ignores every key with nothing in sight";
    EXPECT_FALSE(strip.isVisible());

    main.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(Minimised(dialog)) << "the dialog comes back with the main window";
    EXPECT_TRUE(strip.isVisible());
}

// A dialog that is never minimised comes back at once, and keeps the
// program up, whether the window manager minimised it or, as openbox does,
// the main window with it.
TEST_F(WindowGroupTest, ADialogThatIsNeverMinimisedComesBackAtOnceWithTheRest)
{
    NeverMinimise(&dialog);
    dialog.show();
    for (QWidget* minimised : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&main)}) {
        SCOPED_TRACE(minimised == &main ? "the main window minimised" : "the dialog minimised");
        minimised->setWindowState(Qt::WindowMinimized);
        QApplication::processEvents();
        EXPECT_FALSE(Minimised(dialog));
        EXPECT_FALSE(Minimised(main));
        EXPECT_TRUE(strip.isVisible());
        EXPECT_TRUE(dialog.isVisible());
    }
}

// Where the window manager hides such a dialog while another program is in
// use (kwin), the program leaves it hidden: brought back, it would ask for
// attention over the other program. Its main window still keeps it up.
TEST_F(WindowGroupTest, ADialogHiddenWithTheProgramIsLeftToTheWindowManager)
{
    NeverMinimise(&dialog);
    dialog.setProperty(HiddenWithProgramProperty, true);
    dialog.show();
    dialog.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_TRUE(Minimised(dialog));
    EXPECT_FALSE(Minimised(main)) << "the main window stays in sight";
    EXPECT_TRUE(strip.isVisible());

    dialog.setWindowState(Qt::WindowNoState);
    main.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_FALSE(Minimised(main));
    EXPECT_FALSE(Minimised(dialog));
    EXPECT_TRUE(strip.isVisible());
}

TEST_F(WindowGroupTest, TheMainWindowIsActiveAgainOnceADialogCloses)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.accept();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
}

// A click on the strip brings the program to the front: the keys go to the
// main window, wherever they were. (With a dialog open, the end-to-end run
// checks it against real window managers.)
TEST_F(WindowGroupTest, AClickOnTheStripGivesTheKeysToTheMainWindow)
{
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    QTest::mouseClick(&strip, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
}

}  // namespace
