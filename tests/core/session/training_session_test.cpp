// The training session as the window sees it: what each event answers, in
// order and with the data to show it, and what it hands to History.db.
#include "core/session/training_session.h"
#include "recording_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The clock moves a quarter of a second at each look; the weak letters'
// tallies come when the test answers them.
class FakePlatform : public RecordingPlatform {
public:
    // Time passes only by being asked for: four calls make one second, however fast the test runs.
    // Both clocks are set from the same counter, so they cannot drift apart.
    history::Moment Now() override
    {
        now += 250ms;
        return {std::chrono::system_clock::time_point(now.time_since_epoch()), now};
    }
    std::future<std::vector<LetterTally>> ReadLetterTallies(const Text& user) override
    {
        // Noted on each call, so a test can tell how often the tallies were asked for as well as
        // for whom.
        askedFor.push_back(user);
        // A promise gives out its future only once, so each request needs a new one. Replacing it
        // abandons the old promise, and a test must therefore set its answer after the request it
        // is meant for; a value set earlier goes to the earlier future.
        tallies = {};
        return tallies.get_future();
    }

    std::vector<Text> askedFor;
    std::promise<std::vector<LetterTally>> tallies;
    // Starts at the clock's zero, so the moments are the same in every run.
    std::chrono::steady_clock::time_point now{};
};

// The byte a key sends for the first character of utf8. Cyrillic letters lie above 127 in cp1251,
// where a plain char may be negative, hence the cast. An empty string throws from at().
unsigned char L(const char* utf8) { return static_cast<unsigned char>(W(utf8).at(0)); }

// "о" missed nearly every time: drilled far more often than "а".
std::vector<LetterTally> WeakO() { return {{L("а"), 100, 0, 300}, {L("о"), 100, 90, 300}}; }

std::string SoundName(SoundId sound)
{
    switch (sound) {
    case SoundId::MsgType: return "MsgType";
    case SoundId::MsgBack: return "MsgBack";
    case SoundId::MsgBell: return "MsgBell";
    case SoundId::Message: return "Message";
    case SoundId::Auth: return "Auth";
    }
    return "?";
}

// The steps as the window would carry them out: "Line аб[в]" is a repaint
// showing that line with the cursor on в.
std::string Trace(const Steps& steps)
{
    std::string out;
    for (const Step& step : steps) {
        std::string one;
        switch (step.kind) {
        case Step::Kind::CloseWindow: one = "Close"; break;
        case Step::Kind::ShowLine: {
            // A repaint after the end is traced as "Over" alone, whatever line and cursor the step
            // still carries.
            if (step.at.trainingOver) {
                one = "Over";
                break;
            }
            const Text line(step.line);
            // The cursor counts from 1. For "аб" at 2 the index is 1, which gives "а[б]"; once the
            // line is typed through the position is 3, all of it stands before the bracket and the
            // bracket is empty: "аб[]".
            const auto cursor = static_cast<std::size_t>(step.at.cursorPos - 1);
            one = "Line " + cp1251::ToUtf8(line.substr(0, std::min(cursor, line.size()))) + "[" +
                  cp1251::ToUtf8(CharAt(line, step.at.cursorPos)) + "]";
            // Left out at zero, so an expected line without "errors" also says that none were
            // made, provided the whole trace is compared and not just its beginning.
            if (step.at.errorCount)
                one += " errors " + std::to_string(step.at.errorCount);
            break;
        }
        case Step::Kind::PlaySound: one = "Sound " + SoundName(step.sound); break;
        case Step::Kind::PlaySoundToEnd: one = "SoundToEnd " + SoundName(step.sound); break;
        case Step::Kind::Pause: one = "Pause " + std::to_string(step.pauseMs); break;
        case Step::Kind::ShowTypedCount: one = "Count " + std::to_string(step.at.typedCount); break;
        case Step::Kind::LightKey: one = "Light " + cp1251::ToUtf8(Text(1, char(step.at.nextChar))); break;
        case Step::Kind::ShowSpeedAndScore: one = "Speed " + std::to_string(step.speed); break;
        case Step::Kind::ShowBand: one = "Band " + cp1251::ToUtf8(Text(step.text)); break;
        case Step::Kind::ShowHints:
            // A bare "Hints" is a step too: it stands for a note with no hint left in it, which
            // clears what was shown before.
            one = std::string("Hints") + (step.hints.latinLayout ? " latin" : "") + (step.hints.capsLock ? " caps" : "") +
                  (step.hints.otherHandShift ? " shift" : "");
            break;
        case Step::Kind::AddResult:
            one = "AddResult " + std::to_string(step.at.typedCount) + " in " + std::to_string(step.at.elapsedSeconds) + "s";
            break;
        case Step::Kind::ShowRecords: one = "Records"; break;
        case Step::Kind::Fail: one = "Fail " + Text(step.text); break;
        case Step::Kind::ShowTimeLeft: one = "TimeLeft " + Text(step.text); break;
        case Step::Kind::ShowTestResult: one = "Result"; break;
        case Step::Kind::ShowGoal: one = "Goal " + cp1251::ToUtf8(Text(step.text)); break;
        case Step::Kind::GoalReached: one = "Reached " + cp1251::ToUtf8(Text(step.text)); break;
        case Step::Kind::ShowMessage: one = "Message " + cp1251::ToUtf8(Text(step.text)); break;
        }
        // The comma goes before each step but the first, so no steps at all give an empty string,
        // which the tests compare with "".
        out += (out.empty() ? "" : ", ") + one;
    }
    return out;
}

class SessionTest : public ::testing::Test {
protected:
    // The name is given before any test body runs, so the rows kept and the requests for tallies
    // carry "Маша" unless a test changes it.
    SessionTest() : session(platform, {W("ст")}, 1) { session.ChangeUser(W("Маша")); }

    TrainingState& S() { return session.Rules().State(); }
    // Takes a character in UTF-8 and sends its cp1251 byte; the overload below sends a byte as it
    // is, for characters read straight out of PracticeLine.
    std::string Press(const char* utf8) { return Trace(session.Key({L(utf8)})); }
    std::string Press(unsigned char key) { return Trace(session.Key({key})); }
    // Types the line on the screen through; the steps of its last key.
    std::string TypeTheLine()
    {
        std::string last;
        // Copied, since the key that ends the line replaces PracticeLine with the next one.
        const Text line = S().PracticeLine;
        for (std::size_t i = static_cast<std::size_t>(S().CursorPos - 1); i < line.size(); ++i)
            last = Press(static_cast<unsigned char>(line[i]));
        return last;
    }
    // Drops the steps of these ticks; a test that wants to see them calls session.Tick() itself.
    void Tick(int times)
    {
        for (int i = 0; i < times; ++i)
            session.Tick();
    }
    SessionOptions WeakLetters()
    {
        // Starts from the defaults, and ChangeOptions takes the whole set, so passing this also
        // unticks whatever else was on.
        SessionOptions options;
        options.material.weakLetters = true;
        return options;
    }

    FakePlatform platform;
    TrainingSession session;
};

TEST_F(SessionTest, TheLineTypedToItsEndStaysOnTheScreenThroughTheBellThenTheNextComes)
{
    session.Start();
    // State() is the session's own state, so a line written here is what the next key is judged
    // against. Two known letters make the whole trace predictable, which a generated line would
    // not.
    S().PracticeLine = W("аб");
    S().CursorPos = 1;
    EXPECT_EQ(Press("а"), "Sound MsgType, Count 1, Line а[б], Light б");
    const std::string steps = Press("б");
    // Read after the key and used to build the expected trace, so the test holds for any line the
    // session makes.
    const Text next = S().PracticeLine;
    ASSERT_EQ(next.size(), 32u);
    EXPECT_EQ(steps, "Sound MsgType, Count 2, Line аб[], Sound MsgBell, Pause 100, Line [" +
                         cp1251::ToUtf8(next.substr(0, 1)) + "], Light " + cp1251::ToUtf8(next.substr(0, 1)));
    EXPECT_EQ(S().LinesDone, 1);
}

TEST_F(SessionTest, TheFortiethErrorShowsTheEndAndKeepsTheTrainingBeforeTheRecords)
{
    session.Start();
    // Padded to 32 characters, the length of a real line, with the wrong key due on the second
    // letter.
    S().PracticeLine = W("аб") + Text(30, ' ');
    S().CursorPos = 1;
    Press("а");
    // These three ticks after the first key are the "3s" in the AddResult below.
    Tick(3);
    // Puts the training one error short of its end, so the next wrong key is the fortieth. The
    // count is set without any keys, which is why the kept row has 2 keys and not 41.
    S().ErrorCount = 39;
    // The cursor stays on "б" and the typed count at 1, as a wrong key does not move on. The end
    // is shown before the result is added, and the records come only after the pause.
    EXPECT_EQ(Press("ж"), "Line а[б] errors 40, Sound Message, SoundToEnd Auth, Over, AddResult 1 in 3s, Pause 3000, "
                          "Records");
    ASSERT_EQ(platform.kept.size(), 1u);
    EXPECT_EQ(platform.kept[0].reason, EndReason::Errors);
    EXPECT_EQ(platform.kept[0].user, W("Маша"));
    EXPECT_EQ(platform.kept[0].keys.size(), 2u);
    EXPECT_EQ(Press("б"), "") << "over: keys are ignored";
    EXPECT_TRUE(session.Leave().empty()) << "kept once";
    EXPECT_EQ(platform.kept.size(), 1u);
}

TEST_F(SessionTest, WithoutSoundNothingIsPlayedButThePausesKeepTheirLengths)
{
    SessionOptions silent;
    silent.sound = false;
    session.ChangeOptions(silent);
    session.Start();
    // A line of one letter ends with its first key, which brings the bell and its pause at once.
    S().PracticeLine = W("а");
    S().CursorPos = 1;
    const std::string steps = Press("а");
    // "Sound" is also the beginning of "SoundToEnd", so this one search rules out both kinds.
    EXPECT_EQ(steps.find("Sound"), std::string::npos) << steps;
    EXPECT_NE(steps.find("Pause 100"), std::string::npos) << steps;
}

// However a training is started, the window shows the same: the count back
// at 0, the first key lit, the new line and the band; the speed and the
// score keep the last training's until the clock writes them anew.
TEST_F(SessionTest, EveryWayOfStartingATrainingShowsTheSame)
{
    // Each row pairs a way of starting with the reason under which the training it interrupts must
    // be kept. The rows run one after another in the same session, so a later one meets the level
    // and the ticks left by those before it.
    const struct {
        const char* how;
        std::function<Steps(TrainingSession&)> start;
        EndReason kept;
    } rows[] = {
        {"Начать тренировку", [](TrainingSession& s) { return s.Start(); }, EndReason::NewTraining},
        {"a level chosen", [](TrainingSession& s) { return s.ChooseLevel(3); }, EndReason::Level},
        {"frequent sequences ticked",
         [](TrainingSession& s) {
             // Built from the current options with one tick turned over. Starting from the
             // defaults would let a row undo the earlier ones, and more than one option would
             // change at once.
             SessionOptions options = s.CurrentOptions();
             options.material.frequentSequences = !options.material.frequentSequences;
             return s.ChangeOptions(options);
         },
         EndReason::FrequentSwitch},
        {"weak letters ticked",
         [](TrainingSession& s) {
             SessionOptions options = s.CurrentOptions();
             options.material.weakLetters = !options.material.weakLetters;
             return s.ChangeOptions(options);
         },
         EndReason::NewTraining},
    };
    session.Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        // Leaves a typed count above 0 and a training with keys in it; without them the return to
        // 0 and the kept row below would prove nothing.
        TypeTheLine();
        Tick(3);
        ASSERT_FALSE(session.Tick().empty()) << "the speed and the score are written";
        // Forgets the rows of earlier rounds, so the single row found below is the one this start
        // handed over.
        platform.kept.clear();
        const Steps steps = row.start(session);
        std::vector<Step::Kind> kinds;
        for (const Step& step : steps)
            kinds.push_back(step.kind);
        EXPECT_EQ(kinds, (std::vector<Step::Kind>{Step::Kind::ShowTypedCount, Step::Kind::LightKey,
                                                  Step::Kind::ShowLine, Step::Kind::ShowBand}));
        EXPECT_EQ(steps[0].at.typedCount, 0);
        EXPECT_EQ(steps[2].at.errorCount, 0);
        EXPECT_EQ(steps[2].at.cursorPos, 1);
        ASSERT_EQ(platform.kept.size(), 1u);
        EXPECT_EQ(platform.kept[0].reason, row.kept);
        // Ticks count only from a training's first key, and none has been typed since the start.
        EXPECT_TRUE(session.Tick().empty()) << "the clock waits for the first key";
    }
}

TEST_F(SessionTest, WhileTheWeightsAreReadTheBandSaysSoAndTheyComeIntoForceWhenAnswered)
{
    session.Start();
    const Steps start = session.ChangeOptions(WeakLetters());
    // Exactly one request, made by the change of options and under the name given in the fixture.
    ASSERT_EQ(platform.askedFor, std::vector<Text>{W("Маша")});
    // Cuts the trace at its last "Band", as only the caption matters here and the line before it
    // is random.
    EXPECT_EQ(Trace(start).substr(Trace(start).rfind("Band")), "Band " + cp1251::ToUtf8(WeightsAwaitedCaption));
    // Asking before the promise is set neither waits nor fails; it answers no steps and the
    // session goes on waiting.
    EXPECT_TRUE(session.StorageAnswered().empty()) << "not yet answered";

    platform.tallies.set_value(WeakO());
    // Only "о" is named: 90 misses in 100 against none for "а".
    EXPECT_EQ(Trace(session.StorageAnswered()), "Band Трудные буквы: о");
    EXPECT_FALSE(session.AwaitsStorage());
}

// The window hears of the answer by the event loop; a key may come first.
TEST_F(SessionTest, WeightsNoticedByAKeyShowTheirLettersWithIt)
{
    session.ChangeOptions(WeakLetters());
    platform.tallies.set_value(WeakO());
    // No StorageAnswered() comes before this key, so the key itself has to notice the answer. The
    // band stands ahead of the key's own steps.
    const std::string steps = Press(static_cast<unsigned char>(S().PracticeLine[0]));
    EXPECT_TRUE(steps.starts_with("Band Трудные буквы: о, Sound")) << steps;
    EXPECT_TRUE(session.StorageAnswered().empty()) << "already shown";
}

// The weights count from the first line made after they arrive; the line on
// the screen stays as it was made.
TEST_F(SessionTest, WeightsThatArriveLateAreTakenUpFromTheNextMixedLine)
{
    // The first two lines at level 1: the drill, then a mixed line, for a
    // session whose weights are answered at the given point.
    enum class Answered { AtOnce, DuringTheDrill, AfterTheMixedLineWasMade, Never };
    // Each call builds a new platform and session with the same 7, so the runs differ only in when
    // the tallies arrive. Comparing whole lines between calls relies on that.
    const auto secondLine = [](Answered when) {
        FakePlatform platform;
        TrainingSession session(platform, {W("ст")}, 7);
        SessionOptions options;
        options.material.weakLetters = true;
        session.ChangeOptions(options);  // starts a training that asks for them
        if (when == Answered::AtOnce)
            platform.tallies.set_value(WeakO());
        TrainingState& s = session.Rules().State();
        const Text drill = s.PracticeLine;
        // Stops one short of the end: the drill's last key makes the mixed line, so the tallies
        // have to be set on one side of it or the other.
        for (std::size_t i = 0; i + 1 < drill.size(); ++i)
            session.Key({static_cast<unsigned char>(drill[i])});
        if (when == Answered::DuringTheDrill)
            platform.tallies.set_value(WeakO());
        session.Key({static_cast<unsigned char>(drill.back())});
        if (when == Answered::AfterTheMixedLineWasMade)
            platform.tallies.set_value(WeakO());
        // Takes up an answer that came after the last key. The line returned must be the same as
        // before this call.
        session.StorageAnswered();
        return s.PracticeLine;
    };
    const Text weighted = secondLine(Answered::AtOnce);
    const Text even = secondLine(Answered::Never);
    // If the two lines were equal, the comparisons below could not tell weights taken up from
    // weights ignored.
    ASSERT_NE(weighted, even);
    EXPECT_GT(std::count(weighted.begin(), weighted.end(), W("о")[0]), std::count(even.begin(), even.end(), W("о")[0]));
    EXPECT_EQ(secondLine(Answered::DuringTheDrill), weighted);
    EXPECT_EQ(secondLine(Answered::AfterTheMixedLineWasMade), even);
}

TEST_F(SessionTest, AHistoryThatCannotBeReadMixesEvenlyAndSaysNoLetterStandsOut)
{
    session.ChangeOptions(WeakLetters());
    // The error travels through the future in place of the tallies. The session must turn it into
    // the caption for no weak letters and not let it out of StorageAnswered().
    platform.tallies.set_exception(std::make_exception_ptr(history::HistoryError(history::HistoryError::Problem::Locked, "database is locked")));
    EXPECT_EQ(Trace(session.StorageAnswered()), "Band Трудные буквы: нет");
}

TEST_F(SessionTest, TheHintsComeWithTheKeysThatCauseThemAndGoWhenTheLayoutIsEmulated)
{
    session.Start();
    S().PracticeLine = W("ааааа");
    S().CursorPos = 1;
    // F is the key that types "а" in the Russian layout, so this is what a learner sends who has
    // the Latin layout on.
    Press("f");
    Press("f");
    const std::string third = Press("f");
    EXPECT_TRUE(third.starts_with("Hints latin,")) << third;
    SessionOptions russian;
    russian.russianLayout = true;
    // With the layout emulated the Latin hint has no cause any more, so the change answers a bare
    // "Hints" that clears it, and no new line: the training goes on.
    EXPECT_EQ(Trace(session.ChangeOptions(russian)), "Hints");
    EXPECT_EQ(Trace(session.ChangeOptions(russian)), "") << "nothing changed";
}

TEST_F(SessionTest, LeavingKeepsTheTrainingInProgressUnderTheNameGivenLast)
{
    session.Start();
    Press(static_cast<unsigned char>(S().PracticeLine[0]));
    // The name is changed after the key was typed, yet the row gets the new one: it is taken when
    // the training is handed over, not when it starts.
    session.ChangeUser(W("Петя"));
    EXPECT_TRUE(session.Leave().empty()) << "nothing to show";
    ASSERT_EQ(platform.kept.size(), 1u);
    EXPECT_EQ(platform.kept[0].reason, EndReason::Exit);
    EXPECT_EQ(platform.kept[0].user, W("Петя"));
    EXPECT_EQ(Trace(session.Key({KeyEscape})), "Close");
}

// Full options with only these parts ticked. Passed to ChangeOptions they replace the whole set,
// so a part not named is unticked.
SessionOptions WholeKeyboard(KeyboardMaterial ticked, bool otherHandShift = false)
{
    SessionOptions options;
    options.material.wholeKeyboard = ticked;
    options.otherHandShift = otherHandShift;
    return options;
}

TEST_F(SessionTest, APartOfTheWholeKeyboardTickedStartsATrainingThatDrillsItTheFirstTimeOnly)
{
    session.Start();
    // This key and the one in the digit drill make each training leave a row. The last training
    // below gets no key, which is why two rows are expected and not three.
    Press(static_cast<unsigned char>(S().PracticeLine[0]));
    session.ChangeOptions(WholeKeyboard({.digits = true}));
    EXPECT_EQ(S().PracticeLine.find_first_not_of("0123456789 "), Text::npos) << cp1251::ToUtf8(S().PracticeLine);
    Press(static_cast<unsigned char>(S().PracticeLine[0]));
    // Default options untick the digits, which ends the digit training and goes back to the
    // letters.
    session.ChangeOptions({});
    EXPECT_EQ(S().PracticeLine.find_first_of("0123456789"), Text::npos) << "the course's lines again";
    // The session remembers that the digits were drilled, so ticking them again opens with the
    // level's letters.
    session.ChangeOptions(WholeKeyboard({.digits = true}));
    EXPECT_EQ(S().PracticeLine.find_first_not_of(W(" ао")), Text::npos)
        << "drilled before: the level's new letters now, " << cp1251::ToUtf8(S().PracticeLine);
    // Each training's row says what it was made of.
    ASSERT_EQ(platform.kept.size(), 2u);
    EXPECT_EQ(platform.kept[0].kind.material, 0);
    EXPECT_EQ(platform.kept[1].kind.material, history::MaterialDigits);
}

// With the weak letters and the digits ticked, a digit the history says is
// missed comes up more often in the lines shown; the tallies come through
// the platform as the letters' do.
TEST(WeakKeysInTheSession, AMissedDigitComesUpMoreOftenInTheLinesShown)
{
    // Counts how often each digit appears in 60 lines, for the tallies given. The session is built
    // the same way each time, so two results differ by the tallies alone.
    const auto digitsShown = [](const std::vector<LetterTally>& tallies) {
        FakePlatform platform;
        TrainingSession session(platform, {W("ст")}, 7);
        session.ChangeUser(W("Маша"));
        SessionOptions options;
        options.material.weakLetters = true;
        options.material.wholeKeyboard.digits = true;
        session.ChangeOptions(options);
        // Set and taken up before the first key, so the weights are in force for each line made
        // after the opening drill.
        platform.tallies.set_value(tallies);
        session.StorageAnswered();
        std::array<long, 10> count{};
        for (int line = 0; line < 60; ++line) {
            // A copy again: the loop that types it replaces PracticeLine with its last key.
            const Text shown = session.Rules().State().PracticeLine;
            for (char c : shown)
                if (c >= '0' && c <= '9')
                    ++count[static_cast<std::size_t>(c - '0')];
            for (char c : shown)
                session.Key({static_cast<unsigned char>(c)});
        }
        return count;
    };
    // No misses and no digits, so this history favours no digit and gives the count to compare
    // with.
    std::vector<LetterTally> lettersOnly = {{L("а"), 100, 0, 300}, {L("о"), 100, 0, 300}};
    std::vector<LetterTally> missedSeven = lettersOnly;
    // Each digit has 100 tries, and only "7" has misses, 60 of them. The others are there so that
    // "7" stands out among digits that are known, not among unknown ones.
    for (unsigned char digit = '0'; digit <= '9'; ++digit)
        missedSeven.push_back({digit, 100, digit == '7' ? 60 : 0, 300});
    const auto even = digitsShown(lettersOnly);
    const auto weighed = digitsShown(missedSeven);
    // Two checks: "7" against itself without the digit tallies, and "7" against "3", which has as
    // many tries and no miss, in the same run.
    EXPECT_GT(weighed[7], 3 * even[7]) << weighed[7] << " against " << even[7];
    EXPECT_GT(weighed[7], 5 * weighed[3]);
}

// Every training's row says which options it ran with: those of its first
// key, whatever is ticked before the row is handed over or after.
struct MaterialRowCase {
    const char* name;
    SessionOptions atStart;  // ticked when the first training starts
    // What happens after the first training's first keys.
    std::function<void(TrainingSession&)> meanwhile;
    // A training that ends without a key leaves no row, so this list can be shorter than the
    // number of trainings started.
    std::vector<history::Material> rows;  // each kept training's material, in order
};

// GoogleTest finds this by the argument's type and prints the case's name on a failure; otherwise
// it would print the struct's raw bytes.
void PrintTo(const MaterialRowCase& row, std::ostream* out) { *out << row.name; }

class MaterialRowTest : public ::testing::TestWithParam<MaterialRowCase> {};

void TypeRightKeys(TrainingSession& session, int keys)
{
    for (int i = 0; i < keys; ++i) {
        // Asked anew for each key, so the count may run past the end of a line into the next.
        // Where there is no current character at() throws, so the training must not be over.
        const Text next = session.Rules().State().CurrentChar();
        session.Key({static_cast<unsigned char>(next.at(0))});
    }
}

SessionOptions Ticked(KeyboardMaterial ticked, bool otherHandShift = false)
{
    SessionOptions options;
    options.material.wholeKeyboard = ticked;
    options.otherHandShift = otherHandShift;
    return options;
}

TEST_P(MaterialRowTest, TheRowCarriesTheOptionsOfTheTrainingsFirstKey)
{
    const MaterialRowCase& row = GetParam();
    FakePlatform platform;
    TrainingSession session(platform, {W("ст")}, 3);
    session.ChangeUser(W("Маша"));
    session.ChangeOptions(row.atStart);
    // Starts once more after the options are set. The training started by the options has no key
    // yet and so adds no row.
    session.Start();
    TypeRightKeys(session, 2);
    row.meanwhile(session);
    // These keys fall into whichever training meanwhile left running, and give it the row that
    // Leave() hands over.
    TypeRightKeys(session, 2);
    session.Leave();
    std::vector<history::Material> kept;
    for (const history::TrainingRecord& training : platform.kept)
        kept.push_back(training.kind.material);
    EXPECT_EQ(kept, row.rows);
}

const history::Material Digits = history::MaterialDigits;
const history::Material Capitals = history::MaterialCapitals;

// Each case gives a name, the options at the start, what happens after two right keys, and the
// rows expected. The test then types two more keys and leaves, so the last entry in rows is the
// training running at that point.
INSTANTIATE_TEST_SUITE_P(
    OptionsChanged, MaterialRowTest,
    ::testing::Values(
        MaterialRowCase{"DigitsTickedMidTrainingStartANewTrainingWithThem", {},
                        [](TrainingSession& s) { s.ChangeOptions(Ticked({.digits = true})); }, {0, Digits}},
        MaterialRowCase{"DigitsUntickedMidTrainingLeaveTheEndedRowWithThem", Ticked({.digits = true}),
                        [](TrainingSession& s) { s.ChangeOptions({}); }, {Digits, 0}},
        MaterialRowCase{"CapitalsSwappedForMarks", Ticked({.capitals = true}),
                        [](TrainingSession& s) { s.ChangeOptions(Ticked({.marks = true})); },
                        {Capitals, history::MaterialMarks}},
        MaterialRowCase{"WeakLettersTickedWithTheDigitsAddNoBit", Ticked({.digits = true}),
                        [](TrainingSession& s) {
                            // Keeps the digits ticked and adds the weak letters. The change still
                            // starts a new training, hence two rows, both with the digits' bit
                            // alone.
                            SessionOptions options = Ticked({.digits = true});
                            options.material.weakLetters = true;
                            s.ChangeOptions(options);
                        },
                        {Digits, Digits}},
        MaterialRowCase{"TickedAgainBeforeTheNextTrainingsFirstKey", {},
                        [](TrainingSession& s) {
                            // The training this starts is replaced by the next line before it gets
                            // a key, so no row with the digits alone appears.
                            s.ChangeOptions(Ticked({.digits = true}));
                            s.ChangeOptions(Ticked({.yo = true, .digits = true}));
                        },
                        {0, history::MaterialYo | Digits}},
        // The Shift rule changes no line: the training goes on, its row
        // as its first key had it; the next training's row has the rule.
        MaterialRowCase{"TheOtherHandsShiftTickedMidTrainingCountsFromTheNextTraining", Ticked({.capitals = true}),
                        [](TrainingSession& s) {
                            s.ChangeOptions(Ticked({.capitals = true}, true));
                            // Typed with the Shift rule already on but in the training begun
                            // without it, whose row still has only the capitals. Start() then
                            // opens the one that carries both bits.
                            TypeRightKeys(s, 1);
                            s.Start();
                        },
                        {Capitals, Capitals | history::MaterialOtherHandShift}},
        MaterialRowCase{"TickedAfterTheFortiethErrorEndedTheTraining", {},
                        [](TrainingSession& s) {
                            // "1" is wrong for each letter of a course line, so the errors add up
                            // to the fortieth. That end hands the row over, and the tick that
                            // follows finds nothing left to keep.
                            while (!s.Rules().State().TrainingOver)
                                s.Key({'1'});
                            s.ChangeOptions(Ticked({.digits = true}));
                        },
                        {0, Digits}},
        MaterialRowCase{"ATestCancelledByATickKeepsItsOwnMaterial", Ticked({.capitals = true}),
                        [](TrainingSession& s) {
                            TestSetup setup;
                            setup.material = speed_test::Material::Text;
                            // Starting the test ends the training on capitals and keeps its row.
                            // The test's own row has material 0 although the capitals are still
                            // ticked, and the tick below ends it and brings the third row.
                            s.StartTest(setup, s.MakeSource({}));
                            TypeRightKeys(s, 2);
                            s.ChangeOptions(Ticked({.digits = true}));
                        },
                        {Capitals, 0, Digits}}),
    [](const ::testing::TestParamInfo<MaterialRowCase>& info) { return std::string(info.param.name); });

TEST_F(SessionTest, TheSameHandsShiftIsAWrongKeyOnlyWithTheOptionAndTheNoteSaysSo)
{
    session.ChangeOptions(WholeKeyboard({.capitals = true}, true));
    S().PracticeLine = W("АОа");
    S().CursorPos = 1;
    // А is the left hand's: the left Shift is wrong, the right one right.
    const std::string sameHand = Trace(session.Key({L("А"), KeyEvent::Shift::Left}));
    EXPECT_TRUE(sameHand.starts_with("Hints shift, Line [А] errors 1")) << sameHand;
    // The right key clears the note with a bare "Hints" first. The error made with the wrong Shift
    // stays counted.
    const std::string otherHand = Trace(session.Key({L("А"), KeyEvent::Shift::Right}));
    EXPECT_TRUE(otherHand.starts_with("Hints, Sound MsgType, Count 1, Line А[О] errors 1")) << otherHand;
    // Both Shifts, or one that is not known, are never held against a key.
    const std::string both = Trace(session.Key({L("О"), KeyEvent::Shift::Both}));
    EXPECT_TRUE(both.starts_with("Sound MsgType, Count 2, Line АО[а]")) << both;
    session.Leave();
    ASSERT_EQ(platform.kept.size(), 1u);
    const auto& keys = platform.kept[0].keys;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].expected, L("А"));
    EXPECT_EQ(keys[0].typed, L("А"));
    EXPECT_FALSE(keys[0].correct) << "kept as typed, judged wrong";
    EXPECT_EQ(platform.kept[0].kind.material, history::MaterialCapitals | history::MaterialOtherHandShift);

    // Without the option either Shift is right; unticking it goes on with
    // the training, as it changes no line.
    EXPECT_EQ(Trace(session.ChangeOptions(WholeKeyboard({.capitals = true}))), "");
    S().PracticeLine = W("Аа");
    S().CursorPos = 1;
    // The count goes from 2 to 3, which shows that no new training was started by the change, and
    // the Shift refused above is now accepted for the same letter.
    const std::string optionOff = Trace(session.Key({L("А"), KeyEvent::Shift::Left}));
    EXPECT_TRUE(optionOff.starts_with("Sound MsgType, Count 3, Line А[а]")) << optionOff;
}

struct ShiftCase {
    const char* name;
    // Whether Shift was held when the key came. It outranks down, which follows the two Shift keys
    // one by one and may have missed a press or a release.
    bool shiftHeld;
    ShiftsDown down;
    KeyEvent::Shift judged;
};

class ShiftOfKeyTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftOfKeyTest, NamesASideOnlyWhenOneShiftAloneIsKnownDown)
{
    EXPECT_EQ(ShiftOfKey(GetParam().shiftHeld, GetParam().down), GetParam().judged);
}

// Not held gives None whatever seems down. Held with one side down gives that side: {true, false}
// is Left, {false, true} is Right. Held with both or neither down gives Both, the answer that is
// not counted as an error.
INSTANTIATE_TEST_SUITE_P(
    Shifts, ShiftOfKeyTest,
    ::testing::Values(ShiftCase{"NoShiftHeld", false, {}, KeyEvent::Shift::None},
                      // A Shift key's release missed: without Shift held the key is plain.
                      ShiftCase{"NoShiftHeldThoughOneSeemsDown", false, {true, false}, KeyEvent::Shift::None},
                      ShiftCase{"LeftAlone", true, {true, false}, KeyEvent::Shift::Left},
                      ShiftCase{"RightAlone", true, {false, true}, KeyEvent::Shift::Right},
                      ShiftCase{"BothDown", true, {true, true}, KeyEvent::Shift::Both},
                      // Pressed while another window had the keys.
                      ShiftCase{"HeldButNeitherSeenDown", true, {}, KeyEvent::Shift::Both}),
    [](const ::testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

}  // namespace
