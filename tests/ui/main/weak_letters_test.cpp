// "Упражнения на трудные буквы": the lines follow the learner's weak letters.
#include "main_window_fixture.h"

#include "ui/shell/qt_text.h"

#include <QAction>
#include <QLabel>
#include <filesystem>
#include <functional>
#include <sqlite3.h>

namespace {

// Types the current line to its end, correctly; returns what was typed.
Text TypeTheLine(TrainingState& state)
{
    // The copy is taken before the first key because finishing a line puts the next one into
    // PracticeLine; a loop over the state's own line would have its text replaced while reading
    // it.
    const Text line = state.PracticeLine;
    for (char c : line)
        Type(Form1, ToQString(Text(1, c)));
    return line;
}

// The learner of levels 4 and 5 who misses every «л», half of the «п», and
// nothing else.
std::vector<LetterTally> Tallies()
{
    std::vector<LetterTally> tallies;
    for (char letter : W("аовлыдфжпр")) {
        // л is missed 300 times of 300, п 150 of 300 and the others never. п joins only at level
        // 5, so the same tallies name one weak letter at level 4 and two at level 5.
        const int missed = letter == W("л")[0] ? 300 : letter == W("п")[0] ? 150 : 0;
        // A letter without one correct key carries -1 in the last place instead of 250.
        tallies.push_back({static_cast<unsigned char>(letter), 300, missed, missed == 300 ? -1 : 250});
    }
    return tallies;
}

}  // namespace

TEST_F(MainWindowTest, TheWeakLettersTickStartsATrainingThatDrillsThem)
{
    std::vector<Text> askedFor;
    // The stub stands in for the stored history and notes each user asked about, so the test can
    // count the reads as well as steer their result.
    platform.tallies = [&](const Text& user) {
        askedFor.push_back(user);
        return Tallies();
    };
    answers.push_back(QStringLiteral("Маша"));
    Start();
    EXPECT_TRUE(askedFor.empty()) << "not ticked at start: the history is not read";
    EXPECT_FALSE(Form1->WeakLettersLabel->isVisible());

    State().Level = 4;
    // One key typed first makes the drop of TypedCount from 1 to 0 visible; without it a tick that
    // started nothing would pass too.
    Type(Form1, ToQString(State().CurrentChar()));
    ASSERT_EQ(State().TypedCount, 1);
    Form1->WeakLettersOption->trigger();
    EXPECT_TRUE(Form1->WeakLettersOption->isChecked());
    EXPECT_EQ(State().TypedCount, 0) << "a new training";
    EXPECT_EQ(askedFor, std::vector<Text>{W("Маша")});
    EXPECT_TRUE(Form1->WeakLettersLabel->isVisible());
    EXPECT_EQ(Form1->WeakLettersLabel->text(), QStringLiteral("Трудные буквы: л"));

    // The first line at level 4 holds only its own new letters, so it is left out of the count
    // below. Together with the four mixed lines it makes the five after which the level is 5.
    const Text drill = TypeTheLine(State());
    EXPECT_EQ(drill.find_first_not_of(W(" фж")), Text::npos) << "the new letters' drill as ever";
    int letters = 0, weak = 0;
    for (int line = 0; line < 4; ++line)
        for (char c : TypeTheLine(State())) {
            // Spaces are left out, so the share is taken among letters alone.
            letters += c != ' ';
            weak += c == W("л")[0];
        }
    // л weighs 21 of the 28 its level's letters weigh; mixed evenly, 1 of 8.
    EXPECT_GT(weak, letters * 2 / 5) << weak << " of " << letters;
    ASSERT_EQ(State().Level, 5);
    // п is missed half the time and is named as soon as its level comes, without a second read:
    // the tallies fetched at the tick serve the whole training.
    EXPECT_EQ(Form1->WeakLettersLabel->text(), QStringLiteral("Трудные буквы: л п")) << "the new level's letters";
    EXPECT_EQ(askedFor.size(), 1u) << "judged once per training";

    Form1->WeakLettersOption->trigger();
    EXPECT_FALSE(Form1->WeakLettersOption->isChecked());
    EXPECT_EQ(State().TypedCount, 0) << "unticking starts a training too";
    EXPECT_FALSE(Form1->WeakLettersLabel->isVisible());
    // A training started without the tick does not ask for the history, so the count stays at one.
    EXPECT_EQ(askedFor.size(), 1u);
}

TEST_F(MainWindowTest, FrequentSequencesWinOverTheWeakLetters)
{
    // Counts the reads, since the point is also that a training which drills no letters does not
    // ask for any tallies.
    int reads = 0;
    platform.tallies = [&](const Text&) {
        ++reads;
        return Tallies();
    };
    Start();
    Form1->N12->trigger();
    Form1->WeakLettersOption->trigger();
    // Three lines of only ё, ж and spaces show that the sequences go on past the first line
    // although the weak letters are ticked.
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(TypeTheLine(State()).find_first_not_of(W(" ёж")), Text::npos);
    EXPECT_FALSE(Form1->WeakLettersLabel->isVisible()) << "no letters are drilled";
    EXPECT_EQ(reads, 0);

    // The tick set earlier is still on, so leaving the sequences starts a training that reads the
    // tallies once and shows the label without another click.
    Form1->N12->trigger();
    EXPECT_EQ(reads, 1) << "the letters again, now drilled";
    EXPECT_TRUE(Form1->WeakLettersLabel->isVisible());
}

TEST_F(MainWindowTest, TheTrainingJustEndedCountsForTheNext)
{
    // No stub is set here: the mistakes must travel through the real history, from the training
    // that ends to the one that follows.
    Start();
    Form1->WeakLettersOption->trigger();
    LetHistoryAnswer();
    EXPECT_EQ(Form1->WeakLettersLabel->text(), QStringLiteral("Трудные буквы: нет")) << "no history yet";
    // The line is put in by hand to make the missed letter certain. It has the usual 32
    // characters, and position 1 stands on the о, so each of the three ы is a mistake against о.
    State().PracticeLine = W("о") + Text(31, ' ');
    State().CursorPos = 1;
    for (int i = 0; i < 3; ++i)
        Type(Form1, QStringLiteral("ы"));

    // Starting the next training ends this one; its mistakes must be stored before the new
    // training's read, or the label would still say that there are none.
    Form1->N3->trigger();
    LetHistoryAnswer();
    EXPECT_EQ(Form1->WeakLettersLabel->text(), QStringLiteral("Трудные буквы: о"));
}

// Another program holding History.db locked holds up neither the start nor
// the keys: the training mixes evenly and says so until the history answers.
TEST_F(MainWindowTest, AHistoryLockedByAnotherProgramHoldsUpNothing)
{
    Start();
    // The daily goal's first read is over before the other program locks the file.
    LetHistoryAnswer();
    // One key gives the first training something to store when N3 ends it. That store has to be
    // over before the lock is taken, hence the wait with its limit of 10 seconds.
    Type(Form1, ToQString(State().CurrentChar()));
    Form1->N3->trigger();
    ASSERT_TRUE(platform.WaitForHistory(std::chrono::seconds(10)));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("History.db", &other), SQLITE_OK);
    // The transaction is left open on purpose: it keeps the file locked through all the checks
    // that follow.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    Type(Form1, ToQString(State().CurrentChar()));
    Form1->WeakLettersOption->trigger();
    EXPECT_EQ(Form1->WeakLettersLabel->text(), ToQString(WeightsAwaitedCaption)) << "not waited for";
    Type(Form1, ToQString(State().CurrentChar()));
    EXPECT_EQ(State().TypedCount, 1) << "the keys are judged meanwhile";

    // Closing the connection rolls its open transaction back and so releases the lock; only then
    // can the waiting read answer.
    sqlite3_close(other);
    LetHistoryAnswer();
    EXPECT_EQ(Form1->WeakLettersLabel->text(), QStringLiteral("Трудные буквы: нет")) << "one letter known, none weak";
    // The late answer changes the weights and the caption but must not restart the training, so
    // the key typed during the lock still counts.
    EXPECT_EQ(State().TypedCount, 1);
}

TEST_F(MainWindowTest, AnUnreadableHistoryMixesEvenlyAndAlarmsNobody)
{
    Start();
    Form1->WeakLettersOption->trigger();
    // The cases build on one another in the same folder: the text file of the second has to be
    // removed before the third can create a directory of that name.
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"no History.db yet", [] {}},
        {"not a database", [this] { dir.Write("History.db", "just some text, no database"); }},
        {"a directory", [] { std::filesystem::remove("History.db"); std::filesystem::create_directory("History.db"); }},
    };
    for (const auto& c : cases) {
        c.make();
        // Each round starts a new training, because the history is read at a training's start and
        // not when the file changes.
        Form1->N3->trigger();
        LetHistoryAnswer();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
        EXPECT_EQ(Form1->WeakLettersLabel->text(), QStringLiteral("Трудные буквы: нет")) << c.what;
        TypeTheLine(State());
        EXPECT_EQ(State().TypedCount, 32) << c.what << ": the training goes on";
    }
}

TEST_F(MainWindowTest, TheDrilledLettersStandAboveTheLineAndCoverNothingElse)
{
    platform.tallies = [](const Text&) { return Tallies(); };
    Start();
    State().Level = 5;
    // Each picture gets the same 32 characters and the same cursor position. Ticking starts a
    // training with a line of its own, so without this the two pictures would differ in far more
    // than the caption.
    const auto paint = [&] {
        State().PracticeLine = W("л п л п") + Text(25, ' ');
        State().CursorPos = 2;
        return Client();
    };
    const QImage unticked = paint();
    Form1->WeakLettersOption->trigger();
    const QImage ticked = paint();
    ASSERT_TRUE(Form1->WeakLettersLabel->isVisible());

    const QRect band = Form1->WeakLettersLabel->geometry();
    EXPECT_GE(band.top(), 0);
    EXPECT_LT(band.bottom(), 40) << "clear of the big letter's frame and of the line";
    // Equal sizes come first, as the loops below use one pair of coordinates for both pictures.
    ASSERT_EQ(ticked.size(), unticked.size());
    bool drawn = false;
    for (int y = 0; y < ticked.height(); ++y)
        for (int x = 0; x < ticked.width(); ++x) {
            // Inside the label one changed pixel is enough; outside it, none may change, and the
            // first that does ends the test instead of reporting thousands.
            if (band.contains(x, y))
                drawn = drawn || ticked.pixel(x, y) != unticked.pixel(x, y);
            else
                ASSERT_EQ(ticked.pixel(x, y), unticked.pixel(x, y)) << x << "," << y;
        }
    EXPECT_TRUE(drawn) << "the caption is on the screen";
}
