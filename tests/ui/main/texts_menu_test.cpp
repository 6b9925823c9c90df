// "Тексты" and "Слова" in the main window: what opening a text does, with
// History.db and the kept copy, and what a file that is no text does.
#include "core/history/history_store.h"
#include "core/history/texts.h"
#include "core/text/app_error.h"
#include "main_window_fixture.h"
#include "ui/main/text_shelf.h"
#include "ui/shell/error_box.h"
#include "ui/shell/qt_text.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <sys/stat.h>

namespace {

class TextsMenuTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The hooks collect the messages that would otherwise come up as windows and wait for a
        // click. The previous one is kept so that TearDown can put it back.
        previousBox = SetErrorBoxHook([this](const QString& text) { boxes.push_back(text); });
        InformationHook = [this](const QString& text) { informed.push_back(text); };
        answers.push_back(QStringLiteral("Маша"));
        Start();
    }
    void TearDown() override
    {
        // Both hooks hold `this`, so they must be gone before the fixture is destroyed.
        InformationHook = nullptr;
        SetErrorBoxHook(previousBox);
        MainWindowTest::TearDown();
    }
    // Opens the file and waits until the training on it has started.
    void OpenAndWait(const std::string& name)
    {
        // Opening goes on after this call returns, hence the wait of up to 10 seconds. It only
        // looks for a text in training, so a test that opens a second one has to go back to the
        // course first, or the wait would end at once on the old text.
        Form1->Texts->OpenFile(QString::fromStdString(dir.Path() + "/" + name));
        ASSERT_TRUE(QTest::qWaitFor([] { return Form1->Session().TextPosition().has_value(); }, 10000));
    }
    void TypeLine()
    {
        // The line is copied because the last key replaces it with the next one. Typing starts at
        // the cursor, which counts from 1, so position 1 is index 0.
        const Text line = State().PracticeLine;
        for (std::size_t i = static_cast<std::size_t>(State().CursorPos - 1); i < line.size(); ++i)
            Type(Form1, ToQString(Text(1, line[i])));
    }
    std::vector<history::StoredText> Stored()
    {
        // The position is written in the background. Without the flush the read below could still
        // find the state before the last line.
        EXPECT_TRUE(Form1->FlushHistory(std::chrono::milliseconds(5000)));
        history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
        return history::UserTexts(store, W("Маша"));
    }

    ErrorBoxHook previousBox;
    std::vector<QString> boxes;
    std::vector<QString> informed;
};

// Four characters here have to be replaced: the two angle quotes, the dash and the ellipsis. The
// empty lines give no practice line, so the second line trained is the quoted one.
const std::string Book = "Глава 1\n\n«Первая строка» — да.\n\nВторая строка…\n";

}  // namespace

TEST_F(TextsMenuTest, FilesThatAreNoTextSayWhyAndChangeNothing)
{
    const Text lineBefore = State().PracticeLine;
    // A pipe without a writer blocks whoever opens it for reading, so the kind of file has to be
    // checked before it is opened.
    ASSERT_EQ(::mkfifo((dir.Path() + "/канал.txt").c_str(), 0600), 0);
    ::mkdir((dir.Path() + "/папка.txt").c_str(), 0700);
    dir.Write("пусто.txt", "");
    // The length is given because a string built from the literal alone would end at the first NUL
    // and lose the binary part.
    dir.Write("двоичный.txt", std::string("PK\3\4\0\0\0\0", 8));
    // The last "e" is written as \x65 because it is itself a hexadecimal digit and would be read
    // as part of the \xE9 before it.
    dir.Write("latin1.txt", "Caf\xE9 cr\xE8me br\xFBl\xE9\x65");
    for (const char* name : {"канал.txt", "папка.txt", "пусто.txt", "двоичный.txt", "latin1.txt", "нет.txt"})
        Form1->Texts->OpenFile(QString::fromUtf8(dir.Path() + "/" + name));
    // The boxes come in the order of the names in the loop. There is no wait, so each refusal has
    // to be reported before OpenFile returns.
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("не обычный файл"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("это папка"))) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[2].contains(QStringLiteral("пуст"))) << boxes[2].toStdString();
    EXPECT_TRUE(boxes[3].contains(QStringLiteral("двоичные данные"))) << boxes[3].toStdString();
    EXPECT_TRUE(boxes[4].contains(QStringLiteral("неизвестной кодировке"))) << boxes[4].toStdString();
    EXPECT_TRUE(boxes[5].contains(QStringLiteral("не найден"))) << boxes[5].toStdString();
    EXPECT_FALSE(Form1->Session().TextPosition());
    EXPECT_EQ(State().PracticeLine, lineBefore);
    EXPECT_TRUE(informed.empty());
}

TEST_F(TextsMenuTest, ATextOpenedAgainGoesOnAndAChangedOneIsNew)
{
    dir.Write("Книга.txt", Book);
    OpenAndWait("Книга.txt");
    ASSERT_EQ(informed.size(), 1u);
    EXPECT_EQ(informed[0], QStringLiteral("Текст открыт. Заменено знаков: 4, пропущено: 0."));
    EXPECT_EQ(State().PracticeLine, W("Глава 1"));
    TypeLine();
    EXPECT_EQ(State().PracticeLine, W("\"Первая строка\" - да."));

    auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].title, W("Книга"));
    // "Глава 1" has 7 characters and the line break is one more, so the second line begins at 8.
    EXPECT_EQ(stored[0].position, 8);
    EXPECT_TRUE(QFile::exists(KeptTextPath(stored[0].sha256)));

    // Back to the course, then the same file again: on from the second line.
    Form1->N3->trigger();
    EXPECT_FALSE(Form1->Session().TextPosition());
    OpenAndWait("Книга.txt");
    EXPECT_EQ(State().PracticeLine, W("\"Первая строка\" - да."));

    // The file changed: a new text, from its start.
    dir.Write("Книга.txt", Book + "Третья строка.\n");
    // The text now has other contents under the same file name. It starts from the beginning, and
    // the earlier one stays in the history beside it, which makes two.
    Form1->N3->trigger();
    OpenAndWait("Книга.txt");
    EXPECT_EQ(State().PracticeLine, W("Глава 1"));
    EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(TextsMenuTest, TheMenuNamesATextAsItsFileIsNamed)
{
    // An ampersand would be taken for the mark of a menu key and vanish.
    dir.Write("Рок&ролл.txt", Book);
    OpenAndWait("Рок&ролл.txt");
    // iconText() is the caption with the menu key marks taken out, as the user sees it. A bare "&"
    // would be missing from it, while a doubled one comes back as a single.
    auto listed = [] {
        for (QAction* action : Form1->TextsMenu->actions())
            if (action->iconText().startsWith(QStringLiteral("Рок")))
                return action->iconText();
        return QString();
    };
    // The menu may be filled later than the training starts, so the entry is waited for and not
    // read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listed().isEmpty(); }, 10000));
    EXPECT_EQ(listed(), QStringLiteral("Рок&ролл — 0 %"));
}

TEST_F(TextsMenuTest, AKeptCopyThatChangedIsNotTrained)
{
    dir.Write("Книга.txt", Book);
    OpenAndWait("Книга.txt");
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // The copy keeps its name, which is the digest of the old contents, but no longer matches it.
    // OpenKeptText then answers with the Text alternative, which stands for a refusal.
    dir.Write(KeptTextPath(stored[0].sha256).toStdString(), W("Другой текст"));
    EXPECT_TRUE(std::holds_alternative<Text>(OpenKeptText(stored[0].sha256)));
    EXPECT_TRUE(std::holds_alternative<Text>(OpenKeptText("../../etc/passwd"))) << "only a digest names a copy";
}

TEST_F(TextsMenuTest, ClipboardTextTrainsAndEmptyOneSaysSo)
{
    Form1->Texts->OpenPasted(QString());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QStringLiteral("В буфере обмена нет текста."));
    Form1->Texts->OpenPasted(QStringLiteral("Ёлка — в лесу."));
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->Session().TextPosition().has_value(); }, 10000));
    // Two replacements meet in this line: the dash becomes a hyphen, and "Ё" becomes "Е" because
    // of the option.
    EXPECT_EQ(State().PracticeLine, W("Елка - в лесу.")) << "«Ё можно печатать как Е» is ticked at start";
}

TEST_F(TextsMenuTest, TheStripLightsTheKeysOfATextsDigitsAndMarks)
{
    // What the whole keyboard lights for the character; only the letter rows
    // with "Вся клавиатура" unticked on the course.
    auto litFor = [](const char* character) {
        KeyStates states;
        states.HighlightWholeKeyboard(W(character));
        return states;
    };
    // Every row and both Shift keys are compared, so a key left lit from the character before is
    // found as well as one that is missing.
    auto sameAs = [](const KeyStates& shown, const KeyStates& expected) {
        return shown.NumberRowStates == expected.NumberRowStates && shown.UpperRowStates == expected.UpperRowStates &&
               shown.HomeRowStates == expected.HomeRowStates && shown.LowerRowStates == expected.LowerRowStates &&
               shown.LeftShiftState == expected.LeftShiftState && shown.RightShiftState == expected.RightShiftState;
    };
    Form1->Texts->OpenPasted(QStringLiteral("1, Да"));
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->Session().TextPosition().has_value(); }, 10000));
    EXPECT_TRUE(sameAs(Form4->States(), litFor("1"))) << "the number row's 1";
    Type(Form1, QStringLiteral("1"));
    EXPECT_TRUE(sameAs(Form4->States(), litFor(","))) << "the full stop's key with the left Shift";
    Type(Form1, QStringLiteral(","));
    Type(Form1, QStringLiteral(" "));
    // "Д" is typed by the right hand, so it is the left Shift that lights with it.
    EXPECT_TRUE(sameAs(Form4->States(), litFor("Д"))) << "a capital with the other hand's Shift";

    Form1->N3->trigger();
    ASSERT_FALSE(Form1->Session().TextPosition());
    // HighlightKey lights the letter rows only, so a number row or a Shift still lit from the text
    // would break the comparison.
    KeyStates letterRows;
    letterRows.HighlightKey(State().PracticeLine.substr(0, 1));
    EXPECT_TRUE(sameAs(Form4->States(), letterRows)) << "back on the course, the letter rows only";
}

TEST_F(TextsMenuTest, WordsWithoutTheWordListSayWhyAndStayUnticked)
{
    // The trainer's notify shows the error box; here it reaches the test.
    EXPECT_THROW(Form1->WordsOption->trigger(), AppError);
    // Qt flips the tick of a checkable action before its handler runs, so after the failure it has
    // to be taken back, or the menu would show an option the session does not have.
    EXPECT_FALSE(Form1->WordsOption->isChecked());
    EXPECT_FALSE(Form1->Session().CurrentOptions().material.words);
    // The list appears while the window is open. The next trigger has to look for it anew and not
    // rely on the earlier failure.
    dir.Write("Words.txt", W("# a list\nвода\n"));
    Form1->WordsOption->trigger();
    EXPECT_TRUE(Form1->Session().CurrentOptions().material.words) << "read once it is there";
}
