// Keys as the learner meant them: the Russian layout emulated on any layout,
// keys that type nothing, and the hints that say why keys go wrong.
#include "main_window_fixture.h"

#include "core/history/history_store.h"
#include "ui/hints/hint_box.h"

#include <QAction>
#include <chrono>
#include <QKeyEvent>
#include <QLabel>

namespace {

// X keycodes of the physical keys (US letters: f is а, j is о, k is л).
constexpr quint32 KeyF = 41, KeyJ = 44, KeyK = 45, KeyQ = 24;
constexpr quint32 XLockMask = 1u << 1;

QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// A key press as Qt's xcb platform delivers it, with the physical key.
void Press(int key, Qt::KeyboardModifiers modifiers, const QString& text, quint32 keycode = 0, quint32 xState = 0)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, keycode, 0, xState, text);
    QApplication::sendEvent(Form1, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, keycode, 0, xState, text);
    QApplication::sendEvent(Form1, &release);
}

// How many pixels under the box are not plain window colour.
int Covered(const QImage& under, const QRect& box)
{
    int covered = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            covered += under.pixelColor(x, y) != SkyBlue;
    return covered;
}

class KeysTest : public MainWindowTest {
protected:
    void StartWith(const char* line)
    {
        Start();
        State().PracticeLine = W(line);
        State().CursorPos = 1;
    }
    // Three Latin letters where Russian ones are asked: a Latin layout.
    void TypeOnLatinLayout()
    {
        for (int i = 0; i < 3; ++i)
            Press(Qt::Key_F, Qt::NoModifier, QStringLiteral("f"), KeyF);
    }
};

TEST_F(KeysTest, TheOptionJudgesThePhysicalKeysAsTheRussianLayoutHasThem)
{
    StartWith("алО а                           ");
    // Unticked, the Latin letters of a US layout are wrong keys.
    Press(Qt::Key_F, Qt::NoModifier, QStringLiteral("f"), KeyF);
    EXPECT_EQ(State().ErrorCount, 1);
    EXPECT_EQ(State().CursorPos, 1);

    Form1->RussianLayoutOption->trigger();
    ASSERT_TRUE(Form1->RussianLayoutOption->isChecked());
    EXPECT_EQ(State().ErrorCount, 1) << "ticking it starts no new training";
    Press(Qt::Key_F, Qt::NoModifier, QStringLiteral("f"), KeyF);
    Press(Qt::Key_K, Qt::NoModifier, QStringLiteral("k"), KeyK);
    Press(Qt::Key_J, Qt::ShiftModifier, QStringLiteral("J"), KeyJ);
    Press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), 65);
    // Caps Lock as the X server reports it: a capital, Shift makes it small.
    Press(Qt::Key_F, Qt::ShiftModifier, QStringLiteral("f"), KeyF, XLockMask | 1);
    EXPECT_EQ(State().TypedCount, 5);
    EXPECT_EQ(State().ErrorCount, 1);
    EXPECT_EQ(State().CursorPos, 6);

    Form1->RussianLayoutOption->trigger();
    Press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), 65);
    Press(Qt::Key_F, Qt::NoModifier, QStringLiteral("f"), KeyF);
    EXPECT_EQ(State().ErrorCount, 2) << "unticked again, the layout's own letters count";
}

TEST_F(KeysTest, TheHistoryKeepsTheCharactersAsJudged)
{
    StartWith("ао                              ");
    Form1->RussianLayoutOption->trigger();
    Press(Qt::Key_F, Qt::NoModifier, QStringLiteral("f"), KeyF);
    Press(Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"), KeyQ);
    Press(Qt::Key_J, Qt::NoModifier, QStringLiteral("j"), KeyJ);
    Form1->N3->trigger();
    ASSERT_TRUE(platform.WaitForHistory(std::chrono::seconds(10)));
    history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
    history::Statement keys(store, "SELECT expected, typed FROM keystrokes ORDER BY seq");
    std::string kept;
    while (keys.Step())
        kept += keys.String(0) + keys.String(1) + " ";
    EXPECT_EQ(kept, "аа ой оо ");
}

TEST_F(KeysTest, KeysThatTypeNothingAreIgnoredAndControlCodesAreWrongKeys)
{
    StartWith("аааааааааааааааааааааааааааааааа");
    Form1->N6->setChecked(true);  // a wrong key leaves a marker
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint32 keycode;
        int errors;  // after the key
        bool marker;
    };
    const Case cases[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), 119, 0, false},
        {"Alt+а", 0x410, Qt::AltModifier, QStringLiteral("а"), 41, 0, false},
        {"Ctrl+а", 0x410, Qt::ControlModifier, QStringLiteral("а"), 41, 1, true},
        {"Ctrl+р erases the marker as Backspace", 0x420, Qt::ControlModifier, QStringLiteral("р"), 43, 1, false},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, QString(), 23, 2, true},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), 22, 2, false},
    };
    for (const Case& c : cases) {
        Press(c.key, c.modifiers, c.text, c.keycode);
        EXPECT_EQ(State().ErrorCount, c.errors) << c.what;
        EXPECT_EQ(State().PracticeLine[0] == ErrorMarker, c.marker) << c.what;
        EXPECT_EQ(State().TypedCount, 0) << c.what;
    }
}

TEST_F(KeysTest, CtrlBracketIsEscape)
{
    Start();
    ASSERT_TRUE(Form1->isVisible());
    Press(0x425, Qt::ControlModifier, QStringLiteral("х"), 34);
    EXPECT_FALSE(Form1->isVisible());
}

TEST_F(KeysTest, TheLatinLayoutHintComesAndGoesWithItsCause)
{
    StartWith("аааааааааааааааааааааааааааааааа");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    Press(Qt::Key_F, Qt::NoModifier, QStringLiteral("f"), KeyF);
    Press(Qt::Key_F, Qt::NoModifier, QStringLiteral("f"), KeyF);
    EXPECT_FALSE(Form1->Hints->isVisible()) << "two keys are not enough";
    Press(Qt::Key_F, Qt::NoModifier, QStringLiteral("f"), KeyF);
    ASSERT_TRUE(Form1->Hints->isVisible());
    EXPECT_EQ(Form1->Hints->Text(), LatinLayoutHint);
    EXPECT_EQ(State().ErrorCount, 3) << "the keys are judged all the same";
    EXPECT_EQ(Rgb(OnScreen()), Rgb(Client())) << "painted at once";

    // The layout switched: the next Russian letter takes it away.
    Type(Form1, QStringLiteral("а"));
    EXPECT_FALSE(Form1->Hints->isVisible());
    EXPECT_EQ(Rgb(OnScreen()), Rgb(Client())) << "nothing of it is left on the screen";

    TypeOnLatinLayout();
    ASSERT_TRUE(Form1->Hints->isVisible());
    Form1->RussianLayoutOption->trigger();
    EXPECT_FALSE(Form1->Hints->isVisible()) << "the option ticked, the cause is gone";
    EXPECT_EQ(State().ErrorCount, 6);
}

TEST_F(KeysTest, TheCapsLockHintComesAndGoesWithItsCause)
{
    StartWith("фывафывафывафывафывафывафывафыва");
    for (const char* capital : {"Ф", "Ы", "В"})
        Type(Form1, QString::fromUtf8(capital));
    ASSERT_TRUE(Form1->Hints->isVisible());
    EXPECT_EQ(Form1->Hints->Text(), CapsLockHint);
    Type(Form1, QStringLiteral("ф"));
    EXPECT_FALSE(Form1->Hints->isVisible());
    EXPECT_EQ(State().TypedCount, 1);
}

// The hint stands on empty window colour only, whatever the window shows,
// and is gone from the screen with no trace.
TEST_F(KeysTest, TheHintCoversNothingOfTheWindow)
{
    struct Case {
        const char* what;
        bool bigLetter, over;
        int outerWidth;
    };
    const Case cases[] = {
        {"the practice line", false, false, 702},
        {"the big letter", true, false, 702},
        {"the end picture", false, true, 702},
        {"the big letter, wider", true, false, 1000},
    };
    Start();
    for (const Case& c : cases) {
        Form1->N8->setChecked(c.bigLetter);
        SetOuterWidth(c.outerWidth);
        Form1->N3->trigger();
        State().PracticeLine = W("ааааааааааааааааааааааааааааааа~");
        State().CursorPos = 1;
        State().TrainingOver = c.over;
        State().ErrorCount = 0;
        Form1->Hints->hide();
        const QImage without = Client();
        for (const char* key : {"f", "g", "h"})
            Type(Form1, QString::fromLatin1(key));
        // The Latin layout hint and then the Caps Lock one too: the biggest box there is.
        for (const char* key : {"F", "G", "H"})
            Type(Form1, QString::fromLatin1(key));
        ASSERT_TRUE(Form1->Hints->isVisible()) << c.what;
        EXPECT_EQ(Form1->Hints->Text(), LatinLayoutHint + " " + CapsLockHint) << c.what;
        const QRect box = Form1->Hints->geometry();
        EXPECT_TRUE(Form1->ClientArea()->rect().contains(box)) << c.what;
        EXPECT_EQ(box.size(), Form1->Hints->SizeFor(box.width())) << c.what << ": the whole text shows";
        State().ErrorCount = 0;
        Form1->Hints->hide();
        const QImage under = Client();
        EXPECT_EQ(under, without) << c.what << ": the keys changed nothing else";
        EXPECT_EQ(Covered(under, box), 0) << c.what << ": at " << box.x() << "," << box.y() << " " << box.width()
                                          << "x" << box.height();
        for (const QLabel* label : Form1->ClientArea()->findChildren<QLabel*>())
            EXPECT_FALSE(label->isVisible() && box.intersects(label->geometry())) << c.what << " " << label->objectName().toStdString();
    }
}

// A hint standing below the line moves out of the big letter's way when
// that mode is chosen, and back.
TEST_F(KeysTest, TheHintMovesWhenTheLetterModeChanges)
{
    StartWith("аааааааааааааааааааааааааааааааа");
    TypeOnLatinLayout();
    ASSERT_TRUE(Form1->Hints->isVisible());
    const QRect belowTheLine = Form1->Hints->geometry();
    for (bool bigLetter : {true, false}) {
        Form1->N8->trigger();
        ASSERT_EQ(Form1->N8->isChecked(), bigLetter);
        ASSERT_TRUE(Form1->Hints->isVisible());
        const QRect box = Form1->Hints->geometry();
        EXPECT_EQ(box == belowTheLine, !bigLetter);
        Form1->Hints->hide();
        EXPECT_EQ(Covered(Client(), box), 0) << bigLetter;
        Form1->Hints->show();
    }
}

// The Shift keys as X tells them apart, left 50 and right 62, each with its
// own press and release.
void ShiftKey(QEvent::Type type, quint32 keycode, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, Qt::Key_Shift, modifiers, keycode, 0, 0, QString());
    QApplication::sendEvent(Form1, &event);
}

TEST_F(KeysTest, WithTheOptionACapitalTypedWithTheSameHandsShiftIsAWrongKey)
{
    Form1->CapitalsOption->trigger();
    Form1->OtherHandShiftOption->trigger();
    StartWith("ААа                             ");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    constexpr quint32 KeyA = 38;  // А on the Russian layout, the left hand's
    // The left Shift with a key of the left hand.
    ShiftKey(QEvent::KeyPress, 50, Qt::NoModifier);
    Press(0x410, Qt::ShiftModifier, QStringLiteral("А"), KeyA);
    ShiftKey(QEvent::KeyRelease, 50, Qt::ShiftModifier);
    EXPECT_EQ(State().ErrorCount, 1);
    EXPECT_EQ(State().CursorPos, 1);
    ASSERT_TRUE(Form1->Hints->isVisible());
    EXPECT_EQ(Form1->Hints->Text(), OtherHandShiftHint);
    // The right one is right, and takes the note away.
    ShiftKey(QEvent::KeyPress, 62, Qt::NoModifier);
    Press(0x410, Qt::ShiftModifier, QStringLiteral("А"), KeyA);
    EXPECT_EQ(State().CursorPos, 2);
    EXPECT_FALSE(Form1->Hints->isVisible());
    // Both held: nothing to hold against the key.
    ShiftKey(QEvent::KeyPress, 50, Qt::ShiftModifier);
    Press(0x410, Qt::ShiftModifier, QStringLiteral("А"), KeyA);
    EXPECT_EQ(State().CursorPos, 3);
    ShiftKey(QEvent::KeyRelease, 50, Qt::ShiftModifier);
    ShiftKey(QEvent::KeyRelease, 62, Qt::ShiftModifier);
    EXPECT_EQ(State().ErrorCount, 1);
}

}  // namespace
