// Every way a training ends, through the real window: History.db then holds
// the training and its keys.
#include "main_window_fixture.h"

#include "core/history/history_store.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QDialog>
#include <QSlider>
#include <chrono>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

// The trainings in the file, oldest first: "reason typed/errors level
// start-end: keys", each key "expected typed ms" with "!" when wrong.
std::string History()
{
    // The store is declared before its two statements, so they are destroyed first, while the file
    // they read from is still open. Each call opens the file afresh and thus sees what has been
    // written up to then.
    history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
    history::Statement trainings(store, "SELECT id, end_reason, typed, errors, seconds, level_start, level_end,"
                                        " user, mode FROM trainings ORDER BY id");
    // One statement serves every training: bound to its id, stepped to the end, then reset.
    history::Statement keys(store, "SELECT expected, typed, ms, correct FROM keystrokes WHERE training_id = ?"
                                   " ORDER BY seq");
    std::string out;
    while (trainings.Step()) {
        // Columns count from 0, so the id is column 0 and the reason column 1, while the parameter
        // bound below counts from 1.
        out += trainings.String(1) + " " + std::to_string(trainings.Int(2)) + "/" + std::to_string(trainings.Int(3)) +
               " " + std::to_string(trainings.Int(4)) + "s level " + std::to_string(trainings.Int(5)) + "-" +
               std::to_string(trainings.Int(6)) + " " + trainings.String(7) + " " + trainings.String(8) + ":";
        keys.Bind(1, trainings.Int(0));
        while (keys.Step())
            out += " " + keys.String(0) + keys.String(1) + std::to_string(keys.Int(2)) + (keys.Int(3) ? "" : "!");
        // Without the reset the statement would stay at the end of this training's keys, and the
        // next training could not be bound and read from its start.
        keys.Reset();
        out += "\n";
    }
    return out;
}

// Replaces the clock, so that the times in the file come out the same on every run and whole lines
// can be compared as text.
class MainWindowHistoryTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Every reading of the clock is 250 ms after the one before.
        platform.now = [this] {
            // Wall time and steady time are built from the same count and so advance together. One
            // reading per key gives 250 ms between neighbouring keys, however long the test really
            // takes.
            now += 250ms;
            return history::Moment{std::chrono::system_clock::time_point(now.time_since_epoch()), now};
        };
        // This name comes back in the user column of each training.
        answers = {QStringLiteral("Тюлимон")};
        Start();
    }

    // "ао" then spaces: а right, ы for о, then о right.
    void TypeAKeyWrongAndTwoRight()
    {
        // 2 letters and 30 spaces make the usual line of 32. The spaces also fix what is expected
        // after "ао", which the test of the fortieth error relies on.
        State().PracticeLine = W("ао") + Text(30, ' ');
        State().CursorPos = 1;
        Type(Form1, QStringLiteral("а"));
        Type(Form1, QStringLiteral("ы"));
        // The seconds of a training come from these ticks, called by hand, and not from the clock
        // above: two ticks are the "2s" in the expected lines.
        Form1->Timer1Timer();
        Form1->Timer1Timer();
        Type(Form1, QStringLiteral("о"));
    }

    std::chrono::steady_clock::time_point now{};
};

TEST_F(MainWindowHistoryTest, EveryWayATrainingEndsKeepsIt)
{
    // The order counts. The second switch starts in the frequent mode that the first one turned
    // on, and the exit stands last because it closes the window the other rows need.
    const struct {
        const char* reason;
        std::function<void()> end;
    } rows[] = {
        {"new_training", [] { Form1->N3->trigger(); }},
        {"frequent_switch", [] { Form1->N12->trigger(); }},
        {"frequent_switch", [] { Form1->N12->trigger(); }},
        {"level",
         [] {
             // Set up before the trigger, since the dialog that opens there is modal and would
             // otherwise wait for an answer.
             WhenModal([](QWidget* modal) {
                 Form2->TrackBar1->setValue(2);
                 qobject_cast<QDialog*>(modal)->accept();
             });
             Form1->N5->trigger();
         }},
        {"exit", [] { Type(Form1, QString(QChar(0x1b))); }},
    };
    std::string expected;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        // Mode and level are read before the training ends, because the end itself may change
        // them. The "level" row must be kept with the old level at both its start and its end.
        const bool frequent = Form1->N12->isChecked();
        const int level = State().Level;
        TypeAKeyWrongAndTwoRight();
        row.end();
        // The file is read only once the writing has finished; a read before that could miss the
        // last training.
        ASSERT_TRUE(platform.WaitForHistory(10s));
        expected += std::string(row.reason) + " 2/1 2s level " + std::to_string(level) + "-" +
                    std::to_string(level) + " Тюлимон " + (frequent ? "frequent" : "letters") +
                    ": аа0 оы250! оо250\n";
        // The text grows by a line per row, so each pass also proves that the earlier trainings
        // are still there, unchanged and not doubled.
        EXPECT_EQ(History(), expected);
    }
    EXPECT_FALSE(Form1->isVisible());
}

TEST_F(MainWindowHistoryTest, TheFortiethErrorKeepsTheTrainingOnceWithTheRecordTablesNumbers)
{
    TypeAKeyWrongAndTwoRight();
    // Jumps to one below the limit. The kept error count follows this number, not the kept keys,
    // hence 40 errors beside only two wrong keys.
    State().ErrorCount = 39;
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
    Type(Form1, QStringLiteral("ж"));
    Form1->N3->trigger();  // nothing more to keep
    Form1->close();        // nor here: no key was judged since
    ASSERT_TRUE(platform.WaitForHistory(10s));
    // The double space is the separator followed by the expected character, itself a space, for
    // which ж was typed.
    EXPECT_EQ(History(), "errors 2/40 2s level 1-1 Тюлимон letters: аа0 оы250! оо250  ж250!\n");
    history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
    history::Statement numbers(store, "SELECT speed, score FROM trainings");
    ASSERT_TRUE(numbers.Step());
    // What the record table keeps for 2 characters in 2 seconds.
    const std::optional<TRecord> record = ResultOf(W("Тюлимон"), 2, 2);
    ASSERT_TRUE(record);
    EXPECT_EQ(numbers.Int(0), record->Speed);
    EXPECT_EQ(numbers.Int(1), record->Score);
    // The plain numbers guard against both sides being wrong alike: 2 characters in 2 seconds are
    // 60 a minute.
    EXPECT_EQ(numbers.Int(0), 60);
    EXPECT_EQ(numbers.Int(1), 120);
}

// The training that just ended is in the file by the time the window,
// waiting as it is told to before it reads, reads it.
TEST_F(MainWindowHistoryTest, StatisticsOpenWithTheTrainingThatJustEnded)
{
    std::string seen;
    platform.openStatistics = [&] {
        // Runs inside the trigger below, so the text is ready for the check right after it. If the
        // command never got here, it would stay empty and the check would fail.
        platform.StatisticsWritesOf().waitForWrites();
        seen = History();
    };
    TypeAKeyWrongAndTwoRight();
    Form1->N3->trigger();
    Form1->StatisticsCommand->trigger();
    EXPECT_EQ(seen, "new_training 2/1 2s level 1-1 Тюлимон letters: аа0 оы250! оо250\n");
}

TEST_F(MainWindowHistoryTest, AHistoryThatCannotBeWrittenLeavesTheTrainingAndTheRecordsAlone)
{
    // Text where a database should be makes the write fail, and the text must survive the attempt.
    dir.Write(history::HistoryFileName, "somebody's notes");
    const std::string records = dir.Read("Records.dat");
    TypeAKeyWrongAndTwoRight();
    Form1->N3->trigger();
    // True here although nothing could be written: the wait tells that the attempt is over, not
    // that it succeeded.
    ASSERT_TRUE(platform.WaitForHistory(10s));
    TypeAKeyWrongAndTwoRight();
    // The count began again at 0 with the new training, so the failed write disturbed neither the
    // restart nor the keys after it.
    EXPECT_EQ(State().TypedCount, 2);
    EXPECT_EQ(dir.Read(history::HistoryFileName), "somebody's notes");
    EXPECT_EQ(dir.Read("Records.dat"), records);

    // The window says that the training waits, and why, until it is written.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form1->HistoryNote->isVisible());
    // One training waits, not two: the second is still going on and has not been handed over.
    EXPECT_EQ(Form1->HistoryNote->text(), QStringLiteral("1 тренировка ждёт записи в History.db: это не база "
                                                         "данных или база другой программы"));
    EXPECT_TRUE(Form1->ClientArea()->rect().contains(Form1->HistoryNote->geometry()));
    // With the foreign file gone a new database can be made. Ending the second training then
    // writes the waiting one as well, which is why two lines are expected below.
    std::filesystem::remove(history::HistoryFileName);
    Form1->N3->trigger();
    ASSERT_TRUE(platform.WaitForHistory(10s));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form1->HistoryNote->isVisible());
    EXPECT_EQ(History(), "new_training 2/1 2s level 1-1 Тюлимон letters: аа0 оы250! оо250\n"
                         "new_training 2/1 2s level 1-1 Тюлимон letters: аа0 оы250! оо250\n");
}

}  // namespace
