// The real window driven by key events, the timer and its menu.
#include "main_window_fixture.h"

#include "core/keyboard/keyboard.h"
#include "ui/main/application.h"
#include "ui/main/gauge.h"
#include "ui/main/training_picture.h"
#include "ui/shell/error_box.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <filesystem>

namespace {

// Holds only for a full practice line of 32 characters drawn from `characters`. The length check
// comes first because an empty line would otherwise pass, having no foreign character in it. It
// does not ask that each of the characters appears.
bool OnlyOf(const Text& line, const Text& characters)
{
    return line.size() == 32 && line.find_first_not_of(characters) == Text::npos;
}

QString Caption(const QLabel* label) { return label->text(); }

}  // namespace

TEST_F(MainWindowTest, ShowingAsksForTheNameThenStartsATraining)
{
    answers = {QStringLiteral("Пётр")};
    Start();
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Тюлимон")});
    EXPECT_EQ(Form1->UserName, W("Пётр"));
    EXPECT_EQ(State().PracticeLine.size(), 32u);
    EXPECT_TRUE(State().AwaitingFirstKey);
    // A second show event reaches the same window here. The list of questions must still hold the
    // single one from Start(), or every return to the window would ask for the name again.
    Form1->hide();
    Form1->show();
    EXPECT_EQ(asked.size(), 1u) << "only the first show asks";
}

TEST_F(MainWindowTest, EnteredNamesLoseLineBreaksAndNul)
{
    struct Case {
        QString typed;
        Text name;
    };
    const Case cases[] = {
        {QStringLiteral("Ив\r\nан"), W("Иван")},
        {QStringLiteral("Ма") + QChar(u'\0') + QStringLiteral("ша\n"), W("Маша")},
        {QString(), Text()},                              // OK on an empty field
        {QStringLiteral("Лёва ←"), W("Лёва ?")},          // outside the code page
    };
    Start();
    // The cases run in one window, one after another, so each name replaces the one before it. The
    // last one, "Лёва ?", is what the cancel check after the loop relies on.
    for (const Case& c : cases) {
        answers = {c.typed};
        Form1->N7->trigger();
        EXPECT_EQ(Form1->UserName, c.name) << c.typed.toStdString();
    }
    // With no answer queued the question counts as cancelled. That differs from the queued empty
    // string in the third case, which is OK on an empty field and does clear the name.
    answers.clear();
    Form1->N7->trigger();
    EXPECT_EQ(Form1->UserName, W("Лёва ?")) << "cancel keeps the name";
}

TEST_F(MainWindowTest, TheNameDialogOffersTheCurrentNameSelected)
{
    platform.askName = nullptr;  // the real dialog
    QString title, prompt, selected, ok, cancel;
    int maxLength = 0;
    // ASSERT_NE returns from the function it stands in, so a failed check leaves this lambda and
    // not the whole test. The values go out through captured variables and are compared once the
    // dialog is gone.
    const auto inspect = [&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(buttons, nullptr);
        title = dialog->windowTitle();
        prompt = dialog->labelText();
        // Selected text equals the name only when the whole field is selected, so this one value
        // proves both that the current name is offered and that typing replaces it.
        selected = edit->selectedText();
        maxLength = edit->maxLength();
        ok = buttons->button(QDialogButtonBox::Ok)->text();
        cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    };
    // This must be set up before Start(), because the modal dialog holds Start() until somebody
    // closes it. The text is changed before reject() so that the test can tell a discarded entry
    // from one never made.
    WhenModal([&](QWidget* modal) {
        inspect(modal);
        modal->findChild<QLineEdit*>()->setText(QStringLiteral("Гость"));
        qobject_cast<QDialog*>(modal)->reject();
    });
    Start();
    EXPECT_EQ(title, QStringLiteral("Сбор сведеней"));
    EXPECT_EQ(prompt, QStringLiteral("Как вас зовут?"));
    EXPECT_EQ(selected, QStringLiteral("Тюлимон"));
    EXPECT_EQ(maxLength, 255);
    EXPECT_EQ(ok, QStringLiteral("OK"));
    EXPECT_EQ(cancel, QStringLiteral("Отмена"));
    EXPECT_EQ(Form1->UserName, W("Тюлимон")) << "cancelled";

    // The same entry as before, now accepted: the only difference between "Тюлимон" kept and
    // "Гость" taken is the button.
    WhenModal([](QWidget* modal) {
        modal->findChild<QLineEdit*>()->setText(QStringLiteral("Гость"));
        qobject_cast<QDialog*>(modal)->accept();
    });
    Form1->N7->trigger();
    EXPECT_EQ(Form1->UserName, W("Гость"));
}

TEST_F(MainWindowTest, ACorrectKeyAdvancesCountsAndLightsTheNextKey)
{
    Start();
    // Planting the line makes the next keys known, where a drawn line would not. Two letters and
    // 30 spaces give the usual 32 characters.
    State().PracticeLine = W("ао") + Text(30, ' ');
    // The cursor counts from 1, so position 1 is "а" at index 0. After the right key it stands at
    // 2, on "о".
    State().CursorPos = 1;
    Type(Form1, QStringLiteral("а"));
    EXPECT_EQ(State().CursorPos, 2);
    EXPECT_EQ(State().TypedCount, 1);
    EXPECT_EQ(State().ErrorCount, 0);
    EXPECT_FALSE(State().AwaitingFirstKey);
    EXPECT_EQ(Caption(Form1->Label5), QStringLiteral("1"));
    // The expected strip starts from a fresh state with only "о" lit. Comparing the whole home row
    // therefore also shows that "а" is no longer lit.
    KeyStates lit;
    lit.HighlightKey(W("о"));
    EXPECT_EQ(Form4->States().HomeRowStates, lit.HomeRowStates);
}

TEST_F(MainWindowTest, TabAndBackspaceOffAMarkerAreWrongKeys)
{
    Start();
    State().PracticeLine = W("ао") + Text(30, ' ');
    // Correction is off at the start, so a wrong key plants no marker: the error is counted and
    // the cursor stays at 1. Backspace has nothing to erase then and counts as a wrong key too.
    QTest::keyClick(Form1, Qt::Key_Tab);
    EXPECT_EQ(State().ErrorCount, 1);
    EXPECT_EQ(State().CursorPos, 1);
    QTest::keyClick(Form1, Qt::Key_Backspace);
    EXPECT_EQ(State().ErrorCount, 2);
    QTest::keyClick(Form1, Qt::Key_Shift);  // no text: not a keystroke
    Type(Form1, QStringLiteral("€"));       // in the code page, but wrong
    Type(Form1, QStringLiteral("ẞ"));       // outside it: dropped
    // Tab and Backspace made 2, "€" makes 3. Shift brings no text and "ẞ" has no place in the code
    // page, so neither adds to the count.
    EXPECT_EQ(State().ErrorCount, 3);
    EXPECT_EQ(Caption(Form1->Label5), QStringLiteral("0"));
}

TEST_F(MainWindowTest, WithCorrectionAMarkerWaitsForBackspace)
{
    Start();
    // Correction is switched on before the line is planted. From here a wrong key puts a "~" into
    // the line in front of the expected letter, so "ао" becomes "~ао" with the cursor on the
    // marker.
    Form1->N6->trigger();
    State().PracticeLine = W("ао") + Text(30, ' ');
    Type(Form1, QStringLiteral("о"));
    EXPECT_EQ(State().PracticeLine.substr(0, 3), W("~ао"));
    // "а" is the letter waiting behind the marker, yet it is neither typed nor counted as an
    // error: on a marker only Backspace takes the line further.
    Type(Form1, QStringLiteral("а"));  // ignored on the marker
    EXPECT_EQ(State().ErrorCount, 1);
    QTest::keyClick(Form1, Qt::Key_Backspace);
    EXPECT_EQ(State().PracticeLine.substr(0, 2), W("ао"));
    // The marker is gone and "а" is expected again. The count of 1 shows that the earlier "а",
    // pressed on the marker, was never counted.
    Type(Form1, QStringLiteral("а"));
    EXPECT_EQ(State().TypedCount, 1);
}

// Counts the paints a widget has received.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        // Returning false passes the event on. Returning true would swallow the very paints being
        // counted, and the widget would stay blank.
        return false;
    }
};

TEST_F(MainWindowTest, ACompletedLineIsOnTheScreenDuringThePauseThenTheNextComes)
{
    Start();
    // Paint events come only to a window that is exposed, so without this wait the counter could
    // stay at 0 whatever the code does.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    PaintCounter counter;
    Form1->ClientArea()->installEventFilter(&counter);
    // A line of one letter is complete after a single correct key, which takes the test straight
    // to the pause.
    State().PracticeLine = W("а");
    int paintsBeforePause = -1;
    Text lineDuringPause;
    // This replaces the pause hook, so it has to note the length in `pauses` itself. It runs in
    // the middle of the keystroke, after the finished line is painted and before the next one is
    // drawn, which is the only moment both values can be caught.
    platform.pause = [&](std::chrono::milliseconds ms) {
        pauses.push_back(static_cast<int>(ms.count()));
        paintsBeforePause = counter.paints;
        lineDuringPause = Form1->LineShown();
    };
    Type(Form1, QStringLiteral("а"));
    EXPECT_EQ(pauses, std::vector<int>{100});
    EXPECT_GE(paintsBeforePause, 1) << "painted at once, not when the event loop comes round";
    EXPECT_EQ(lineDuringPause, W("а"));
    EXPECT_GT(counter.paints, paintsBeforePause) << "the new line is painted too";
    EXPECT_EQ(State().PracticeLine.size(), 32u);
    EXPECT_EQ(State().CursorPos, 1);
    EXPECT_EQ(State().LinesDone, 1);
}

TEST_F(MainWindowTest, TheFortiethErrorEndsTheTrainingAndShowsTheRecords)
{
    answers = {QStringLiteral("Финиш")};
    Start();
    State().PracticeLine = W("ао") + Text(30, ' ');
    // Thirty wrong keys at the same "а": without correction the cursor does not move, so each one
    // is a new error and none is a typed letter.
    for (int i = 0; i < 30; ++i)
        Type(Form1, QStringLiteral("о"));
    State().ElapsedSeconds = 30;  // as if the timer had counted
    QWidget* shown = nullptr;
    // The handler has to be waiting before the last keys, since the fortieth error opens the
    // records window from inside the key event and the loop below would not return until it is
    // closed.
    WhenModal([&](QWidget* modal) {
        shown = modal;
        EXPECT_TRUE(State().TrainingOver) << "over before the records come up";
        qobject_cast<QDialog*>(modal)->accept();
    });
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(Form1, Qt::Key_Tab);
    EXPECT_EQ(State().ErrorCount, 40);
    EXPECT_TRUE(State().TrainingOver);
    EXPECT_EQ(shown, Form3);
    // The only pause is the 3000 ms at the end. No line was completed, so there is no pause of 100
    // ms before it.
    EXPECT_EQ(pauses, std::vector<int>{3000});

    // One right key and one wrong one: a training that is over takes neither, so both counts stand
    // until a new training clears them.
    Type(Form1, QStringLiteral("а"));
    QTest::keyClick(Form1, Qt::Key_Tab);
    EXPECT_EQ(State().ErrorCount, 40) << "keys are ignored now";
    EXPECT_EQ(State().TypedCount, 0);
    Form1->N3->trigger();
    EXPECT_FALSE(State().TrainingOver);
    EXPECT_EQ(State().ErrorCount, 0);
}

TEST_F(MainWindowTest, WithoutSoundNothingPlaysAndThePausesKeepTheirLengths)
{
    using Played = std::pair<SoundId, bool>;  // and whether it is waited for
    std::vector<Played> played;
    // Each sound is noted in order together with its flag. The comparison below therefore fixes
    // the sequence and also which sound holds up the program.
    platform.play = [&](SoundId sound, bool toEnd) { played.emplace_back(sound, toEnd); };
    Start();
    // Correction must be on for the wrong "а" in train() to plant a marker that Backspace can
    // erase.
    Form1->N6->trigger();
    // A correct key, a marker planted and erased, the line completed, the
    // fortieth error.
    const auto train = [&] {
        played.clear();
        pauses.clear();
        // A new training is needed at the top of each run, because the run before ended in a
        // finished training that ignores keys.
        Form1->N3->trigger();
        State().PracticeLine = W("ао");
        Type(Form1, QStringLiteral("а"));
        Type(Form1, QStringLiteral("а"));
        QTest::keyClick(Form1, Qt::Key_Backspace);
        Type(Form1, QStringLiteral("о"));
        // Thirty-nine errors are set by hand so that the next wrong key is the fortieth.
        State().ErrorCount = 39;
        WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
        // The line on the screen was drawn after "ао" was completed, so its letters are not known.
        // At level one it holds only "а", "о" and spaces, which makes "ъ" wrong wherever the
        // cursor stands.
        Type(Form1, QStringLiteral("ъ"));
        ASSERT_TRUE(State().TrainingOver);
    };

    train();
    // The final "о" gives two sounds, MsgType for the key and MsgBell for the finished line. The
    // fortieth error gives Message and then Auth, the only one that is waited for.
    EXPECT_EQ(played, (std::vector<Played>{{SoundId::MsgType, false},
                                           {SoundId::Message, false},
                                           {SoundId::MsgBack, false},
                                           {SoundId::MsgType, false},
                                           {SoundId::MsgBell, false},
                                           {SoundId::Message, false},
                                           {SoundId::Auth, true}}));
    EXPECT_EQ(pauses, (std::vector<int>{100, 3000}));

    // The sound is ticked at the start, so one trigger switches it off. The second run must still
    // pause for 100 and 3000 ms, as the pauses are timed on their own and not by the sounds.
    Form1->N9->trigger();
    ASSERT_FALSE(Form1->N9->isChecked());
    train();
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(pauses, (std::vector<int>{100, 3000}));
}

// Notes whether a window was shown, and closes it again if it is a dialog.
class ShowingWatch : public QObject {
public:
    // The watch puts itself on the window and takes itself off again in its destructor, so the
    // window has to outlive it.
    explicit ShowingWatch(QWidget* window) : window(window) { window->installEventFilter(this); }
    ~ShowingWatch() override { window->removeEventFilter(this); }
    bool shown = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The accept is queued because the dialog is still being shown when the filter runs. It
        // takes effect once the event loop turns, so a dialog that should not have come up fails
        // the test instead of blocking it.
        if (event->type() == QEvent::Show) {
            shown = true;
            if (auto* dialog = qobject_cast<QDialog*>(window))
                QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* window;
};

TEST_F(MainWindowTest, ARecordsFileThatCannotBeWrittenIsShownAndTheTrainingStaysOver)
{
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    State().PracticeLine = W("а") + Text(31, ' ');
    Type(Form1, QStringLiteral("а"));
    State().ElapsedSeconds = 10;  // a result that takes a place
    // One short of the limit, so that the next wrong key ends the training and sets off the
    // writing of the records.
    State().ErrorCount = 39;
    // Read at the start; now nothing can take its place, whoever runs the test.
    const std::filesystem::path records = std::filesystem::path(dir.Path()) / "Records.dat";
    // The file has to go first, since create_directory does not replace an existing file. A
    // directory under that name stops even a user whom file permissions would not.
    std::filesystem::remove(records);
    std::filesystem::create_directory(records);

    std::vector<QString> boxes;
    const ErrorBoxHook previous = SetErrorBoxHook([&](const QString& text) { boxes.push_back(text); });
    ShowingWatch recordsWindow(Form3);
    // The key is passed through NotifyShowingFailures and not through QTest, so that the failure
    // to write ends in the error box and comes back as false. "ъ" does not match the spaces left
    // in the line.
    QKeyEvent fortiethError(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ъ"));
    const bool handled = NotifyShowingFailures(Form1, &fortiethError);
    SetErrorBoxHook(previous);

    EXPECT_FALSE(handled);
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("Cannot create file Records.dat.")});
    EXPECT_TRUE(pauses.empty()) << "no pause before the records window";
    EXPECT_FALSE(recordsWindow.shown);
    EXPECT_TRUE(State().TrainingOver);
    EXPECT_EQ(State().ErrorCount, 40);
    // The end picture is on the screen: its yellow at the centre of its words.
    const int left = (Form1->OuterWidth() - PictureWidth) / 2;
    // The point is given in the picture's own coordinates. The picture is centred across the
    // window and starts 40 down, so on the screen this is (250 + left, 104).
    const QPoint yellowInPicture(250, 64);
    // A guard for the comparison that follows: if the chosen point were black, a bare black
    // background could match it without any picture being there.
    ASSERT_NE(MakeTrainingOverPicture().pixelColor(yellowInPicture), Qt::black);
    EXPECT_EQ(OnScreen().pixelColor(yellowInPicture + QPoint(left, 40)),
              MakeTrainingOverPicture().pixelColor(yellowInPicture));

    Type(Form1, QStringLiteral("а"));
    EXPECT_EQ(State().TypedCount, 1) << "keys are ignored as after any end";
    // The directory still stands, so the failed attempt did not clear away what was in the records
    // file's place.
    EXPECT_TRUE(std::filesystem::is_directory(records));
}

TEST_F(MainWindowTest, EscapeClosesTheWindowInEveryState)
{
    Start();
    Form1->N6->trigger();
    State().PracticeLine = W("ао") + Text(30, ' ');
    Type(Form1, QStringLiteral("о"));  // the cursor stands on a marker
    ASSERT_TRUE(Form1->isVisible());
    // On a marker letters are ignored, but Escape still gets through. It is not counted as a wrong
    // key either: the 1 checked below is the error that planted the marker.
    QTest::keyClick(Form1, Qt::Key_Escape);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(State().ErrorCount, 1);
}

TEST_F(MainWindowTest, TicksWriteSpeedAndScoreWithTheirRightEdgesKept)
{
    Start();
    // The edges are noted before anything is written. The texts change in length, and a label that
    // grew to the right instead of the left would show up against these values.
    const int speedRight = Form1->Label3->geometry().right();
    const int scoreRight = Form1->Label6->geometry().right();
    Form1->Timer1Timer();
    EXPECT_EQ(State().ElapsedSeconds, 0) << "waiting for the first key";
    State().PracticeLine = W("ааа") + Text(29, ' ');
    for (int i = 0; i < 3; ++i)
        Type(Form1, QStringLiteral("а"));
    // The first letter ended the wait, so this tick is the first that counts. It still writes a
    // speed of 0.
    Form1->Timer1Timer();
    EXPECT_EQ(Caption(Form1->Label3), QStringLiteral("0")) << "the first tick only starts the count";
    // Three letters in 8 seconds are 3 * 60 / 8 = 22.5 a minute, which the label shows as 22. The
    // score comes with a leading space.
    State().ElapsedSeconds = 8;
    Form1->Timer1Timer();
    EXPECT_EQ(Caption(Form1->Label3), QStringLiteral("22"));
    EXPECT_EQ(Caption(Form1->Label6), QStringLiteral(" 68"));
    EXPECT_EQ(Form1->Label3->geometry().right(), speedRight);
    EXPECT_EQ(Form1->Label6->geometry().right(), scoreRight);

    // A new training clears the error and letter counts at once, but leaves the speed label to the
    // next tick that writes it.
    Form1->N3->trigger();
    EXPECT_EQ(Caption(Form1->Label5), QStringLiteral("0"));
    EXPECT_EQ(Caption(Form1->Label3), QStringLiteral("22")) << "kept until the timer writes it anew";
}

TEST_F(MainWindowTest, PlacedTenBelowTheTopCentredByTheDesignedOuterWidth)
{
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // The width used is the designed outer one, 702, so a screen 1280 wide puts the window at x =
    // (1280 - 702) / 2 = 289. Start() is not called: place and title are settled before it.
    EXPECT_EQ(Form1->pos(), QPoint((screenWidth - 702) / 2, 10));
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Тренажер Стукотей"));
}

TEST_F(MainWindowTest, ControlsKeepTheirDistancesToTheAnchoredEdges)
{
    Start();
    QWidget* client = Form1->ClientArea();
    // The positions below hold for this client size alone, so any other size ends the test here
    // and not in a row of misleading differences.
    ASSERT_EQ(client->size(), QSize(694, 383));
    struct Place {
        QWidget* control;
        int left, top;
        bool anchoredRight;
    };
    const Place places[] = {
        {Form1->CGauge1, 16, 237, false}, {Form1->Label1, 56, 213, false}, {Form1->Label4, 295, 213, true},
        {Form1->Label2, 519, 213, true},  {Form1->Label7, 247, 357, true},
    };
    for (const Place& p : places)
        EXPECT_EQ(p.control->pos(), QPoint(p.left, p.top)) << p.control->objectName().toStdString();
    // QRect::right() is left + width - 1, hence the + 1. These three labels are checked by their
    // right edges, the side that stays put when their texts change.
    EXPECT_EQ(Form1->Label5->geometry().right() + 1, 434);
    EXPECT_EQ(Form1->Label3->geometry().right() + 1, 658);
    EXPECT_EQ(Form1->Label6->geometry().right() + 1, 649);
    EXPECT_EQ(Form1->CGauge1->size(), QSize(129, 129));

    // All the listed controls hang on the bottom edge and go down by 40. Only those anchored right
    // also move across: Label4 goes from 295 to 395, while the gauge stays at 16.
    Form1->resize(Form1->size() + QSize(100, 40));
    for (const Place& p : places)
        EXPECT_EQ(p.control->pos(), QPoint(p.left + (p.anchoredRight ? 100 : 0), p.top + 40));
    EXPECT_EQ(Form1->Label3->geometry().right() + 1, 758);

    // Asking for 100 by 100 runs into the minimum size. The width stays at the designed 702, while
    // the client height may fall 8 below the 383 it starts with.
    Form1->resize(100, 100);
    EXPECT_EQ(Form1->OuterWidth(), 702) << "no narrower than designed";
    EXPECT_EQ(client->height(), 375);
}

// ---- The menu ---------------------------------------------------------------

TEST_F(MainWindowTest, MenuItemsCaptionsAndTicksAtStart)
{
    struct Item {
        QString caption;
        int depth;
        bool checkable, checked;
    };
    const std::vector<Item> expected = {
        {"Начать тренировку", 0, false, false},
        {"Уровень...", 0, false, false},
        {"Настройка", 0, false, false},
        {"Исправление ошибок", 1, true, false},
        {"Часто употребляемые последовательности букв", 1, true, false},
        {"Сменить пользователя", 1, false, false},
        {"Отбражать толкю текущуюю букву", 1, true, false},
        {"Звук", 1, true, true},
        {"ЙЦУКЕН на любой раскладке", 1, true, false},
        {"Упражнения на трудные буквы", 1, true, false},
        {"Вся клавиатура", 1, false, false},
        {"Буква ё", 2, true, false},
        {"Заглавные буквы", 2, true, false},
        {"Цифры", 2, true, false},
        {"Знаки препинания", 2, true, false},
        {"Shift другой рукой", 2, true, false},
        {"Слова", 1, true, false},
        {"Рекорды", 0, false, false},
        {"Статистика", 0, false, false},
        {"Тексты", 0, false, false},
        {"Открыть текст…", 1, false, false},
        {"Вставить текст", 1, false, false},
        {"", 1, false, false},  // the texts opened before stand between these two
        {"", 1, false, false},
        {"Ё можно печатать как Е", 1, true, true},
        {"Справка", 0, false, false},
        {"О программе...", 1, false, false},
        {"Выход", 0, false, false},
    };
    std::vector<Item> actual;
    // The walk notes an item before the items of its submenu, so the list reads as the menu does
    // from top to bottom. It is a std::function because a lambda has no name of its own to call
    // itself by.
    const std::function<void(QAction*, int)> walk = [&](QAction* action, int depth) {
        actual.push_back({action->text(), depth, action->isCheckable(), action->isChecked()});
        if (action->menu())
            for (QAction* item : action->menu()->actions())
                walk(item, depth + 1);
    };
    for (QAction* top : Form1->menuBar()->actions())
        walk(top, 0);
    // The sizes must agree before the loop, which indexes both lists by the same number.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].caption, expected[i].caption) << i;
        EXPECT_EQ(actual[i].depth, expected[i].depth) << i;
        EXPECT_EQ(actual[i].checkable, expected[i].checkable) << i;
        EXPECT_EQ(actual[i].checked, expected[i].checked) << i;
    }
    // A shortcut or a menu key marked by "&" would let the menu take keystrokes that belong to the
    // practice.
    for (QAction* action : Form1->findChildren<QAction*>()) {
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
        EXPECT_FALSE(action->text().contains(u'&')) << action->text().toStdString();
    }
}

TEST_F(MainWindowTest, FrequentSequencesChosenTwiceStartsTwoTrainings)
{
    Start();
    const Text levelOne = W(" ао");
    ASSERT_TRUE(OnlyOf(State().PracticeLine, levelOne)) << cp1251::ToUtf8(State().PracticeLine);
    State().PracticeLine = W("а") + Text(31, ' ');
    // One letter typed makes a restart visible: only a new training brings the count back to 0.
    Type(Form1, QStringLiteral("а"));
    ASSERT_EQ(State().TypedCount, 1);

    Form1->N12->trigger();
    EXPECT_TRUE(Form1->N12->isChecked());
    EXPECT_EQ(State().TypedCount, 0) << "a new training";
    EXPECT_TRUE(OnlyOf(State().PracticeLine, W(" ёж"))) << cp1251::ToUtf8(State().PracticeLine);

    // The second trigger unticks the item and brings back the letters of level one, again with a
    // fresh line.
    Form1->N12->trigger();
    EXPECT_FALSE(Form1->N12->isChecked());
    EXPECT_TRUE(OnlyOf(State().PracticeLine, levelOne)) << cp1251::ToUtf8(State().PracticeLine);
}

TEST_F(MainWindowTest, TheLevelDialogCancelledChangesNothingConfirmedRestarts)
{
    Start();
    State().PracticeLine = W("а") + Text(31, ' ');
    Type(Form1, QStringLiteral("а"));

    int offered = 0;
    WhenModal([&](QWidget* modal) {
        offered = Form2->TrackBar1->value();
        // The slider is moved and then the dialog is cancelled. The level must stay 1, and the
        // next opening must offer 1 again and not the 7 left behind here.
        Form2->TrackBar1->setValue(7);
        qobject_cast<QDialog*>(modal)->reject();
    });
    Form1->N5->trigger();
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(State().Level, 1);
    EXPECT_EQ(State().TypedCount, 1) << "the training goes on";

    WhenModal([&](QWidget* modal) {
        offered = Form2->TrackBar1->value();
        Form2->TrackBar1->setValue(5);
        qobject_cast<QDialog*>(modal)->accept();
    });
    Form1->N5->trigger();
    EXPECT_EQ(offered, 1) << "the slider shows the level, not where it was left";
    // For level 5 the drill checked below uses entries 9 and 10 of LevelLetters, that is 2 * 5 - 1
    // and 2 * 5.
    EXPECT_EQ(State().Level, 5);
    EXPECT_EQ(State().TypedCount, 0);
    EXPECT_TRUE(State().AwaitingFirstKey);
    // The first line at a level drills its two new letters.
    EXPECT_TRUE(OnlyOf(State().PracticeLine, Text(" ") + LevelLetters[9] + LevelLetters[10]));
}

TEST_F(MainWindowTest, ChangingTheUserKeepsTheTrainingGoing)
{
    Start();
    State().PracticeLine = W("а") + Text(31, ' ');
    Type(Form1, QStringLiteral("а"));
    // Kept for comparison: a restart would draw a new line and set the count of typed letters back
    // to 0.
    const Text line = State().PracticeLine;
    answers = {QStringLiteral("Второй")};
    Form1->N7->trigger();
    EXPECT_EQ(Form1->UserName, W("Второй"));
    EXPECT_EQ(State().TypedCount, 1);
    EXPECT_EQ(State().PracticeLine, line);
}

TEST_F(MainWindowTest, AboutBoxAndRecordsAreModalAndLeaveTheTrainingAlone)
{
    Start();
    State().TrainingOver = true;
    QString title, text;
    WhenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        // "qt_msgbox_label" is the object name Qt gives the text label inside a QMessageBox.
        text = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        qobject_cast<QDialog*>(modal)->accept();
    });
    Form1->N11->trigger();
    EXPECT_EQ(title, QStringLiteral("О программе"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Программа-тренажер Стукотей версия 1.0 для набора текста  \"вслепую\".\n\n")))
        << text.toStdString();
    // Both line breaks belong to the opening checked above, so what follows them is a single line.
    EXPECT_EQ(text.count(u'\n'), 2);

    QWidget* shown = nullptr;
    WhenModal([&](QWidget* modal) {
        shown = modal;
        qobject_cast<QDialog*>(modal)->accept();
    });
    Form1->N4->trigger();
    EXPECT_EQ(shown, Form3);
    EXPECT_TRUE(State().TrainingOver) << "the picture stays";
}

TEST_F(MainWindowTest, ExitClosesTheWindow)
{
    Start();
    Form1->N2->trigger();
    EXPECT_FALSE(Form1->isVisible());
}

TEST_F(MainWindowTest, AltAloneDoesNotTakeTheKeysToTheMenuBar)
{
    Start();
    State().PracticeLine = W("ао") + Text(30, ' ');
    // In some styles a press and release of Alt alone moves the focus to the menu bar. The next
    // letter would then go to the menu and the typed count would stay at 0.
    QTest::keyClick(Form1, Qt::Key_Alt, Qt::AltModifier);
    Type(Form1, QStringLiteral("а"));
    EXPECT_EQ(State().TypedCount, 1);
    EXPECT_EQ(Form1->menuBar()->activeAction(), nullptr);
}
