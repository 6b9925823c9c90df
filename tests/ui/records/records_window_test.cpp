/*
 * Drives the records window through a Records.dat written into a temporary working directory, and
 * checks what it lists, selects, saves and refuses. The fixture's Open writes the file and then
 * builds the window, which reads it while being constructed. Tests of closing run it modally
 * through ExecWith, which acts from inside the running loop; the others show it without blocking
 * and look at its list. Results enter through AddResult, and the row they took is selected at the
 * next showing.
 */
#include "ui/records/records_window.h"

#include "core/text/app_error.h"
#include "support/temp_dir.h"
#include "ui/shell/qt_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One record as the file holds it: name, score, characters and speed, each on its own line ended
// by CR LF, the last one too, so that entries can simply be joined.
std::string Entry(const std::string& name, int score, int characters, int speed)
{
    return name + "\r\n" + std::to_string(score) + "\r\n" + std::to_string(characters) + "\r\n"
           + std::to_string(speed) + "\r\n";
}

// Scores 1000, 900, ... 100: a result of 25 characters in 3 s (12500) goes
// first, one of 10 in 3 s (1999) too, 5 in 60 s (25) goes nowhere.
std::string Descending()
{
    // The scores quoted in these tests fit characters × characters × 60 / seconds to within 1: 25
    // × 25 × 60 / 3 = 12500 and 20 × 20 × 60 / 60 = 400. Ten entries fill the table, so each new
    // result that gets a place pushes the last one out.
    std::string content;
    for (int i = 0; i < 10; ++i)
        content += Entry("p" + std::to_string(i), 1000 - 100 * i, 10 + i, 20 + i);
    return content;
}

QStringList RowTexts(const QTreeWidget* list, int row)
{
    QStringList texts;
    // A row that does not exist yields a null item; it then reads as "(no row)" in every column,
    // so a comparison fails with a readable text instead of a crash.
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 0; c < list->columnCount(); ++c)
        texts << (item ? item->text(c) : QStringLiteral("(no row)"));
    return texts;
}

QList<int> SelectedRows(const QTreeWidget* list)
{
    QList<int> rows;
    for (QTreeWidgetItem* item : list->selectedItems())
        rows << list->indexOfTopLevelItem(item);
    return rows;
}

// Only an AppError is turned into text; any other exception passes through and fails the test. The
// marker returned otherwise cannot be taken for one of the expected messages.
std::string ConstructionError()
{
    try {
        TForm3 form;
    } catch (const AppError& error) {
        return error.Message();
    }
    return "(no error)";
}

class RecordsWindow : public ::testing::Test {
protected:
    std::unique_ptr<TForm3> Open(const std::string& content)
    {
        // The file has to exist before the constructor runs, since a missing one makes
        // construction fail.
        dir.Write("Records.dat", content);
        return std::make_unique<TForm3>();
    }

    WorkingDirectory dir;
};

// Runs the window modally and acts on it once its loop is running.
int ExecWith(TForm3& form, const std::function<void()>& action)
{
    // The zero timer fires only once an event loop runs, which ShowModal starts below. With the
    // form as its context, a timer still pending is dropped when the form is destroyed.
    QTimer::singleShot(0, &form, [&] {
        action();
        // Whatever the action did, do not leave the test hanging.
        QTimer::singleShot(500, &form, [&] {
            // -1 is neither Accepted nor Rejected, so a window that had to be closed this way
            // fails the caller's check of the result.
            if (form.isVisible())
                form.done(-1);
        });
    });
    return form.ShowModal();
}

}  // namespace

TEST_F(RecordsWindow, ConstructionFailsWithTheReadingError)
{
    // Nothing has been written yet, so the first attempt finds no file. In the second the first
    // entry is sound and the next has a blank after its score, which is refused rather than
    // trimmed.
    EXPECT_EQ(ConstructionError(), "Cannot open file Records.dat");
    dir.Write("Records.dat", Entry("a", 1, 2, 3) + "x\r\n1 \r\n2\r\n3\r\n");
    EXPECT_EQ(ConstructionError(), "'1 ' is not a valid integer value");
}

TEST_F(RecordsWindow, ListsTheTenEntries)
{
    // Two entries are given and ten rows expected: the missing ones are filled with "Неизвестный"
    // and zeros, while a name stored empty stays empty.
    auto form = Open(Entry(W("Тюлимон"), 12500, 1234, 1234) + Entry("", -3, 0, 7));
    form->show();
    QTreeWidget* list = form->ListView1;
    ASSERT_EQ(list->topLevelItemCount(), 10);
    // The space stands before the last three digits even if no thousands precede it: 12500 gives
    // "12 500", -3 gives "- 3" and 0 gives " 0".
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"1", "Тюлимон", "12 500", "1234", "1234"}));
    EXPECT_EQ(RowTexts(list, 1), (QStringList{"2", "", "- 3", "0", "7"}));
    EXPECT_EQ(RowTexts(list, 9), (QStringList{"10", "Неизвестный", " 0", "0", "0"}));
    EXPECT_TRUE(SelectedRows(list).isEmpty());
}

TEST_F(RecordsWindow, SelectsTheLastPlacedRowAtEveryShowing)
{
    auto form = Open(Descending());
    QTreeWidget* list = form->ListView1;

    form->AddResult("new", 25, 3);  // 12500: first place
    form->show();
    EXPECT_EQ(SelectedRows(list), QList<int>{0});
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"1", "new", "12 500", "25", "499"}));
    EXPECT_EQ(RowTexts(list, 1)[1], "p0");
    // The new first row moves every entry down by one, and p9 with its 100 points falls out of the
    // table.
    EXPECT_EQ(RowTexts(list, 9)[1], "p8");
    form->hide();

    // The user clicks another row; the next showing marks the placed one again.
    list->setCurrentItem(list->topLevelItem(6));
    form->AddResult("mid", 20, 60);  // 400: below p6's 400 at index 7
    form->show();
    // With "new" on top, p6 stands at index 7. An equal score goes below the one already there, so
    // "mid" gets index 8, shown as place 9.
    EXPECT_EQ(SelectedRows(list), QList<int>{8});
    EXPECT_EQ(RowTexts(list, 8), (QStringList{"9", "mid", " 400", "20", "20"}));
    form->hide();
    // Showing again without a new result still marks the last placed row.
    form->show();
    EXPECT_EQ(SelectedRows(list), QList<int>{8});
    form->hide();

    // The last row now is p7 with 300 points, so 25 gets no place. The selection must be cleared,
    // or the earlier row would pass for this result.
    form->AddResult("slow", 5, 60);  // 25: no place
    form->show();
    EXPECT_TRUE(SelectedRows(list).isEmpty());
    EXPECT_EQ(dir.Read("Records.dat").substr(0, 5), "new\r\n");
}

TEST_F(RecordsWindow, ShowsTheTableSavedWithWhatAnotherTrainerSavedMeanwhile)
{
    // The window has read the file before the other book adds to it, so its own table knows
    // nothing of "other". Only by taking in the file again while saving can it keep both: 12500,
    // then 8000, then p0's 1000.
    auto form = Open(Descending());
    RecordBook otherTrainer;
    otherTrainer.Load();
    otherTrainer.AddResult("other", 20, 3);  // 8000: first place in the file

    form->AddResult("new", 25, 3);
    form->show();
    QTreeWidget* list = form->ListView1;
    EXPECT_EQ(SelectedRows(list), QList<int>{0});
    EXPECT_EQ(RowTexts(list, 0)[1], "new");
    EXPECT_EQ(RowTexts(list, 1)[1], "other");
    EXPECT_EQ(RowTexts(list, 2)[1], "p0");
    EXPECT_EQ(ParseRecords(dir.Read("Records.dat")), form->RecordTable());
}

TEST_F(RecordsWindow, IsAFixedDialogWithoutCloseBoxCentredOnce)
{
    auto form = Open("");
    EXPECT_EQ(form->windowTitle(), "Рекорды");
    EXPECT_EQ(form->size(), QSize(575, 368));
    // Equal smallest and largest sizes are what keeps the user from resizing it.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    form->show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(form->pos(), QPoint((screen.width() - 575) / 2, (screen.height() - 368) / 2));
    // Centring belongs to the first showing only; a window the user has moved comes back where it
    // was left.
    form->move(30, 40);
    form->hide();
    form->show();
    EXPECT_EQ(form->pos(), QPoint(30, 40));

    EXPECT_EQ(form->ListView1->geometry(), QRect(8, 24, 560, 289));
    EXPECT_EQ(form->Button1->geometry(), QRect(236, 336, 105, 23));
    EXPECT_EQ(form->Button1->text(), "OK");
    EXPECT_TRUE(form->Button1->isDefault());
}

TEST_F(RecordsWindow, ColumnsAreFixedReadOnlyAndUnsorted)
{
    auto form = Open(Descending());
    form->show();
    QTreeWidget* list = form->ListView1;
    QHeaderView* header = list->header();
    const struct {
        const char* caption;
        int width, smallest;
        Qt::Alignment alignment;
    } columns[] = {
        {"№", 50, 30, Qt::AlignLeft},
        {"Имя", 150, 150, Qt::AlignLeft},
        {"Очки", 101, 50, Qt::AlignHCenter},
        {"Символы", 101, 85, Qt::AlignHCenter},
        {"Скорость", 101, 85, Qt::AlignHCenter},
    };
    ASSERT_EQ(list->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(columns[c].caption);
        EXPECT_EQ(list->headerItem()->text(c), QString::fromUtf8(columns[c].caption));
        EXPECT_EQ(header->sectionSize(c), columns[c].width);
        // The mask drops the vertical part of the alignment, which the table of columns does not
        // state.
        EXPECT_EQ(Qt::Alignment(list->topLevelItem(0)->textAlignment(c)) & Qt::AlignHorizontal_Mask,
                  columns[c].alignment);
        // A width of 5 is below each column's limit, so the section must stop at its smallest. The
        // proper width is put back afterwards, as the clicks below rely on the columns' places.
        header->resizeSection(c, 5);
        EXPECT_EQ(header->sectionSize(c), columns[c].smallest);
        header->resizeSection(c, columns[c].width);
    }

    // A click on a header and a double click on a name change nothing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(2) + 10, 5));
    const QRect nameCell = list->visualItemRect(list->topLevelItem(9));
    // x = 60 lies in the name column, which begins after the 50 pixels of the first. An editor
    // opened there would show up as a QLineEdit below the list.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(60, nameCell.center().y()));
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"1", "p0", "1 000", "10", "20"}));
    EXPECT_EQ(RowTexts(list, 9)[1], "p9");
    EXPECT_TRUE(list->findChildren<QLineEdit*>().isEmpty());
}

TEST_F(RecordsWindow, EnterClosesAndEscapeDoesNot)
{
    auto form = Open("");
    bool stillOpenAfterEscape = false;
    const int result = ExecWith(*form, [&] {
        // Escape goes first and the visibility is noted at once, inside the loop; Return then ends
        // it. If Escape had closed the window, the noted value would tell.
        QTest::keyClick(form->ListView1, Qt::Key_Escape);
        stillOpenAfterEscape = form->isVisible();
        QTest::keyClick(form->ListView1, Qt::Key_Return);
    });
    EXPECT_TRUE(stillOpenAfterEscape);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());

    // Each opening starts with the focus where it was when the window closed.
    form->show();
    EXPECT_EQ(form->focusWidget(), form->ListView1);
    form->hide();
    // The mouse click moves the focus to the button before closing, which is why the next showing
    // starts there and not in the list.
    EXPECT_EQ(ExecWith(*form, [&] { QTest::mouseClick(form->Button1, Qt::LeftButton); }), QDialog::Accepted);
    form->show();
    EXPECT_EQ(form->focusWidget(), form->Button1);
}

// The window manager's close box and Alt+F4 arrive as a close event; OK is
// the only way out, so the training's end cannot be skipped by accident.
TEST_F(RecordsWindow, RefusesEveryCloseRequestButOK)
{
    auto form = Open("");
    const std::pair<const char*, std::function<void()>> requests[] = {
        {"a close event from the window manager",
         [&] {
             QCloseEvent close;
             QApplication::sendEvent(form.get(), &close);
         }},
        {"close()", [&] { form->close(); }},
        {"reject()", [&] { form->reject(); }},
        {"Escape", [&] { QTest::keyClick(form->ListView1, Qt::Key_Escape); }},
        {"Shift+Escape", [&] { QTest::keyClick(form->ListView1, Qt::Key_Escape, Qt::ShiftModifier); }},
    };
    std::vector<std::string> closedBy;
    const int result = ExecWith(*form, [&] {
        for (const auto& [name, request] : requests) {
            request();
            // Once a request has closed the window, all later ones find it hidden and are listed
            // too, so the first name is the one that did it.
            if (!form->isVisible())
                closedBy.push_back(name);
        }
        // The refused requests leave the modal loop running; OK ends it with Accepted.
        form->Button1->click();
    });
    // The message after the check is evaluated only if the check fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(closedBy.empty()) << closedBy.front();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(RecordsWindow, SelectedRowIsHighlightedOnlyWhileTheListHasTheFocus)
{
    auto form = Open(Descending());
    form->AddResult("new", 25, 3);
    form->show();
    // A widget has the focus only in an active window, so activation comes before the checks of
    // the focus and of the Active highlight colour.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTreeWidget* list = form->ListView1;
    const QPoint inRow = list->visualItemRect(list->topLevelItem(0)).center();
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);

    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->viewport()->grab().toImage().pixelColor(inRow.x() + 30, inRow.y()), highlight);

    form->Button1->setFocus();
    ASSERT_TRUE(form->Button1->hasFocus());
    EXPECT_NE(list->viewport()->grab().toImage().pixelColor(inRow.x() + 30, inRow.y()), highlight);
    // Losing the focus changes only the colour: the row stays selected.
    EXPECT_EQ(SelectedRows(list), QList<int>{0});
}
