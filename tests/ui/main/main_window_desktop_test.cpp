// The main window as a desktop program: its dialogs, the menu from the keyboard.
#include "main_window_fixture.h"

#include "ui/shell/error_box.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QWindow>

namespace {

struct DialogSeen {
    QString title;
    Qt::WindowFlags flags;
    bool fixedSize = false;
    QWidget* owner = nullptr;
    QStringList cutLines;  // lines of a message that do not fit its label whole
};

DialogSeen Inspect(QWidget* modal)
{
    DialogSeen seen{modal->windowTitle(), modal->windowFlags(), modal->minimumSize() == modal->maximumSize(),
                    modal->parentWidget(), {}};
    if (auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QFontMetrics metrics(label->font());
        for (const QString& line : label->text().split(u'\n'))
            if (metrics.horizontalAdvance(line) > label->contentsRect().width())
                seen.cutLines << line;
    }
    return seen;
}

}  // namespace

TEST_F(MainWindowTest, EveryDialogIsFixedOwnedByTheMainWindowAndShowsItsLinesWhole)
{
    platform.askName = nullptr;  // the real dialog
    answers = {QStringLiteral("Гость")};
    const auto closeWith = [](QWidget* modal) {
        // The records window closes by its OK only.
        if (auto* box = qobject_cast<QMessageBox*>(modal); box || modal == Form3)
            qobject_cast<QDialog*>(modal)->accept();
        else
            qobject_cast<QDialog*>(modal)->reject();
    };
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"the name dialog", [] { Form1->show(); }},
        {"the name dialog again", [] { Form1->N7->trigger(); }},
        {"the level dialog", [] { Form1->N5->trigger(); }},
        {"the records window", [] { Form1->N4->trigger(); }},
        {"the about box", [] { Form1->N11->trigger(); }},
        {"the error box",
         [] {
             const ErrorBoxHook previous = SetErrorBoxHook({});
             ShowException("Cannot open file Records.dat, which is a rather long name to be wrapped by Qt's message box");
             SetErrorBoxHook(previous);
         }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        std::optional<DialogSeen> seen;
        WhenModal([&](QWidget* modal) {
            seen = Inspect(modal);
            closeWith(modal);
        });
        open();
        ASSERT_TRUE(seen);
        EXPECT_FALSE(seen->flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(seen->flags & Qt::CustomizeWindowHint) << "Qt's default frame would offer every button";
        EXPECT_TRUE(seen->fixedSize);
        EXPECT_TRUE(seen->cutLines.isEmpty()) << seen->cutLines.join(u'|').toStdString();
        if (std::string(name) != "the error box") {
            EXPECT_EQ(seen->owner, Form1) << "transient for the main window";
        }
    }
}

TEST_F(MainWindowTest, F10OpensTheMenuAtItsFirstItemAndEscapeGivesTheKeysBack)
{
    Start();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    State().PracticeLine = W("ао") + Text(30, ' ');
    QMenuBar* bar = Form1->menuBar();
    // Through the window, as the platform delivers keys: shortcuts first.
    const auto key = [](Qt::Key k) {
        QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : Form1;
        QTest::keyClick(to->windowHandle(), k);
    };

    key(Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), Form1->N3) << "the first item";
    key(Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), Form1->N5);
    key(Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_TRUE(Form1->isVisible()) << "Escape in the menu does not end the program";
    EXPECT_EQ(QApplication::focusWidget(), Form1);
    Type(QApplication::focusWidget(), QStringLiteral("а"));
    EXPECT_EQ(State().TypedCount, 1) << "the keys are the training's again";

    // Into "Настройка", down to its first option, Enter ticks it.
    key(Qt::Key_F10);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), Form1->N1);
    key(Qt::Key_Down);
    auto* settings = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings, Form1->N1->menu());
    EXPECT_EQ(settings->activeAction(), Form1->N6);
    key(Qt::Key_Return);
    EXPECT_TRUE(Form1->N6->isChecked());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), Form1);

    // Escape in an open menu closes it, a second one leaves the bar.
    key(Qt::Key_F10);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    key(Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_TRUE(Form1->isVisible());
    Type(QApplication::focusWidget(), QStringLiteral("о"));
    EXPECT_EQ(State().TypedCount, 2);

    // Enter on a command of the bar runs it: a new training.
    key(Qt::Key_F10);
    key(Qt::Key_Return);
    EXPECT_EQ(State().TypedCount, 0);
    EXPECT_TRUE(State().AwaitingFirstKey);

    // A dialog chosen from the bar: once it closes, the keys are the
    // training's again, not the menu bar's.
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
    key(Qt::Key_F10);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(Form1->focusWidget(), Form1) << "what gets the keys when the window is active again";
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));

    // Alt stays off after the menu was used.
    QTest::keyClick(Form1->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), Form1);
}
