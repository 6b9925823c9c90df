// The speed test and the daily goal as the session runs them: what the
// window is told to show, what is kept in History.db, and the figures of the
// result, under a clock the test moves itself.
#include "core/practice_days/practice_history.h"
#include "core/session/training_session.h"
#include "recording_platform.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// 1 January 2026, 09:00 UTC.
constexpr std::chrono::seconds Epoch{1767258000};

// The clock stands where the test put it.
class ClockPlatform : public RecordingPlatform {
public:
    // Both clocks move by the same elapsed time, the calendar one from Epoch and the steady one
    // from zero. At 1000 ms the calendar clock reads 09:00:01.
    history::Moment Now() override
    {
        return {std::chrono::system_clock::time_point(Epoch + elapsed), std::chrono::steady_clock::time_point(elapsed)};
    }

    // Only the tests move this. Keys and ticks leave it alone, so several keys can fall on the
    // same instant.
    std::chrono::milliseconds elapsed{0};
};

// The test's material: the same line again and again.
class RepeatedLine : public LineSource {
public:
    explicit RepeatedLine(Text line) : line(std::move(line)) {}
    // Never runs out and ignores the request, so a test on this material can end only by its time
    // or by a command.
    std::optional<Text> NextLine(const LineRequest&) override { return line; }
    Text Caption() const override { return cp1251::FromUtf8("Проверка скорости"); }

private:
    Text line;
};

// Goes through unsigned char because Cyrillic letters in cp1251 lie above 127 and would be
// negative in a signed char. An empty string throws.
unsigned char L(const char* utf8) { return static_cast<unsigned char>(W(utf8).at(0)); }

// The kinds of steps, and the texts of those that show one.
std::string Trace(const Steps& steps)
{
    std::string out;
    for (const Step& step : steps) {
        std::string one;
        switch (step.kind) {
        // An empty text leaves "TimeLeft " with its trailing space, which is how the expected
        // strings below show that the clock was cleared; Band and Goal work the same way.
        case Step::Kind::ShowTimeLeft: one = "TimeLeft " + Text(step.text); break;
        case Step::Kind::ShowTestResult: one = "Result"; break;
        case Step::Kind::ShowGoal: one = "Goal " + cp1251::ToUtf8(Text(step.text)); break;
        case Step::Kind::GoalReached: one = "Reached " + cp1251::ToUtf8(Text(step.text)); break;
        // Sounds other than the chime give an empty string and drop out, so key sounds do not
        // clutter the trace.
        case Step::Kind::PlaySound: one = step.sound == GoalChimeSound ? "Chime" : ""; break;
        case Step::Kind::PlaySoundToEnd: one = "SoundToEnd"; break;
        case Step::Kind::AddResult: one = "AddResult"; break;
        case Step::Kind::ShowRecords: one = "Records"; break;
        case Step::Kind::CloseWindow: one = "Close"; break;
        case Step::Kind::ShowBand: one = "Band " + cp1251::ToUtf8(Text(step.text)); break;
        // Kinds not listed here are left out of the trace, so an expected string says nothing
        // about them.
        default: break;
        }
        if (!one.empty())
            out += (out.empty() ? "" : ", ") + one;
    }
    return out;
}

class SpeedTestSessionTest : public ::testing::Test {
protected:
    // Each test begins with a user chosen and a training started at time zero; the steps of both
    // calls are discarded.
    SpeedTestSessionTest() : session(platform, {W("ст")}, 1)
    {
        session.ChangeUser(W("Маша"));
        session.Start();
    }

    std::string StartTest(std::int32_t minutes = 1)
    {
        TestSetup setup;
        setup.minutes = minutes;
        return Trace(session.StartTest(setup, std::make_unique<RepeatedLine>(W("мама мыла раму"))));
    }
    // One key at the clock's time; the steps.
    std::string Press(const char* utf8) { return Trace(session.Key({L(utf8)})); }
    // Sets the time since Epoch rather than adding to it.
    void At(std::chrono::milliseconds time) { platform.elapsed = time; }
    TrainingState& S() { return session.Rules().State(); }

    // The order of these members matters: the zone is in force and the platform exists before the
    // session is built on them, and they outlive it.
    ScopedTimeZone zone{"UTC0"};
    ClockPlatform platform;
    TrainingSession session;
};

TEST_F(SpeedTestSessionTest, AMinuteOfKnownKeysGivesTheFiguresTheResultAndAKeptTest)
{
    platform.earlierTests = {{"2025-12-30T10:00:00+00:00", 60, 200, 5}, {"2025-12-31T10:00:00+00:00", 180, 600, 3}};
    EXPECT_EQ(StartTest(), "Band Проверка скорости, TimeLeft 1:00");
    EXPECT_EQ(platform.testsAskedFor, std::vector<Text>{W("Маша")});
    EXPECT_EQ(cp1251::ToUtf8(S().PracticeLine), "мама мыла раму");
    // Empty until a key arrives, so time spent before typing costs the learner nothing.
    EXPECT_FALSE(session.MsToTestClock()) << "the time runs from the first key";

    // "мама мыла раму" with two slips, then the first four letters again:
    // 18 characters and 2 errors.
    At(1000ms);
    // A wrong key leaves the cursor in place: "о" comes where "л" is due and "ж" where "м" is, and
    // the right letter follows each. The 20 keys are thus 14 characters of the line, 4 of its
    // repetition and 2 slips.
    const char* keys[] = {"м", "а", "м", "а", " ", "м", "ы", "о", "л", "а", " ", "р", "а", "ж", "м", "у",
                          "м", "а", "м", "а"};
    std::chrono::milliseconds time = 1000ms;
    for (const char* key : keys) {
        At(time);
        Press(key);
        // The last key falls 9.5 seconds after the first, so all 20 lie within the first ten
        // seconds.
        time += 500ms;
    }
    // 30.5 seconds are left, shown rounded up as 0:31. The display next changes at 30 seconds, 500
    // ms from now.
    At(1000ms + 29'500ms);
    EXPECT_EQ(session.MsToTestClock(), 500);
    EXPECT_EQ(Trace(session.TestClock()), "TimeLeft 0:31");
    EXPECT_EQ(Trace(session.TestClock()), "") << "shown once";
    // One millisecond is left and still shows as 0:01; the test ends only at the full minute.
    At(1000ms + 59'999ms);
    EXPECT_EQ(Trace(session.TestClock()), "TimeLeft 0:01");
    EXPECT_TRUE(platform.kept.empty());

    At(1000ms + 60'000ms);
    EXPECT_EQ(Trace(session.TestClock()), "SoundToEnd, TimeLeft , Result, Band ");
    EXPECT_FALSE(session.TestRuns());
    const speed_test::TestReport& report = session.TestResult();
    EXPECT_EQ(report.user, W("Маша"));
    // The first key came at one second, and that is the start, not the call to StartTest at zero.
    EXPECT_EQ(report.startedAt, "2026-01-01T09:00:01+00:00");
    EXPECT_EQ(report.score.counts, (speed_test::TestCounts{18, 2, 0}));
    EXPECT_EQ(report.score.grossPerMinute, 18);
    // 18 less 2 times 10 would be -2, so the net speed stops at zero.
    EXPECT_EQ(report.score.netPerMinute, 0) << "two errors cost 20 strokes";
    // 18 right out of 20 keys is 90.0 percent, kept in tenths.
    EXPECT_EQ(report.score.accuracyTenths, 900);
    ASSERT_EQ(report.series.size(), 6u);
    // Ten seconds are a sixth of a minute, so 18 right keys make a rate of 108 a minute.
    EXPECT_EQ(report.series[0], 18 * 6) << "the first ten seconds held all 20 keys, 2 of them slips";
    // Earlier nets: (200 - 50) = 150 and (600 - 30) / 3 = 190.
    EXPECT_EQ(report.earlier, (speed_test::EarlierTests{2, 190, 190, 170}));

    ASSERT_EQ(platform.kept.size(), 1u);
    const history::TrainingRecord& kept = platform.kept[0];
    EXPECT_EQ(kept.kind.mode, history::TrainingMode::Test);
    EXPECT_EQ(kept.kind.testSeconds, 60);
    EXPECT_EQ(kept.seconds, 60);
    EXPECT_EQ(kept.typed, 18);
    EXPECT_EQ(kept.errors, 2);
    EXPECT_EQ(kept.reason, EndReason::TimeUp);
    // The slips are among the keys, unlike in typed, which counts 18.
    EXPECT_EQ(kept.keys.size(), 20u);
    EXPECT_NE(cp1251::ToUtf8(S().PracticeLine), "мама мыла раму") << "a training of the letters follows";
    // The training that followed has had no keys, so leaving it adds nothing to what was kept.
    EXPECT_TRUE(session.Leave().empty());
    EXPECT_EQ(platform.kept.size(), 1u) << "the test is kept once";
}

TEST_F(SpeedTestSessionTest, NoErrorLimitAndNoRecords)
{
    StartTest();
    At(10ms);
    std::string steps;
    // "ж" is never the letter due, since the cursor stays on the first "м". The clock stands still
    // as well, so only the number of errors could end this test.
    for (int i = 0; i < ErrorLimit + 5; ++i)
        steps += Press("ж");
    EXPECT_EQ(steps.find("AddResult"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("Records"), std::string::npos) << steps;
    EXPECT_FALSE(S().TrainingOver);
    EXPECT_EQ(S().ErrorCount, ErrorLimit + 5);
}

TEST_F(SpeedTestSessionTest, AKeyAfterTheTimeIsUpIsNotJudgedButEndsTheTest)
{
    StartTest();
    At(0ms);
    Press("м");
    At(60'000ms);
    // "а" is the right letter, yet the counts stay at one: the time is checked before the key is
    // judged.
    EXPECT_EQ(Press("а"), "SoundToEnd, TimeLeft , Result, Band ");
    EXPECT_EQ(session.TestResult().score.counts, (speed_test::TestCounts{1, 0, 0}));
}

TEST_F(SpeedTestSessionTest, EscapeEndsTheTestWithoutAResultAndKeepsItsKeysAsATraining)
{
    StartTest(3);
    At(0ms);
    Press("м");
    Press("а");
    EXPECT_EQ(Press("\x1b"), "TimeLeft , Band ") << "no result, and the trainer stays open";
    EXPECT_FALSE(session.TestRuns());
    ASSERT_EQ(platform.kept.size(), 1u);
    // Kept in Words mode and without a test length, so an abandoned test does not appear among the
    // finished ones.
    EXPECT_EQ(platform.kept[0].kind.mode, history::TrainingMode::Words);
    EXPECT_FALSE(platform.kept[0].kind.testSeconds);
    EXPECT_EQ(platform.kept[0].reason, EndReason::NewTraining);
    EXPECT_EQ(Press("\x1b"), "Close") << "out of a test Escape closes the trainer as ever";
}

TEST_F(SpeedTestSessionTest, ACommandThatStartsATrainingEndsTheTestWithoutAResult)
{
    const struct {
        const char* how;
        // Takes the session as a parameter, so the table of commands captures nothing of the
        // fixture.
        std::function<Steps(TrainingSession&)> command;
        EndReason kept;
    } rows[] = {
        {"Начать тренировку", [](TrainingSession& s) { return s.Start(); }, EndReason::NewTraining},
        {"a level chosen", [](TrainingSession& s) { return s.ChooseLevel(3); }, EndReason::Level},
        {"the program left", [](TrainingSession& s) { return s.Leave(); }, EndReason::Exit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        // The rows share one session, and the platform would otherwise still hold the training
        // kept by the row before.
        platform.kept.clear();
        StartTest();
        Press("м");
        const std::string steps = Trace(row.command(session));
        EXPECT_EQ(steps.find("Result"), std::string::npos) << steps;
        // Searching back from position 0 matches only at the very start, so clearing the clock
        // must be the first step traced.
        EXPECT_EQ(steps.rfind("TimeLeft ", 0), 0u) << steps;
        EXPECT_FALSE(session.TestRuns());
        ASSERT_EQ(platform.kept.size(), 1u);
        EXPECT_EQ(platform.kept[0].kind.mode, history::TrainingMode::Words);
        EXPECT_EQ(platform.kept[0].reason, row.kept);
    }
    // A test not begun leaves nothing to keep.
    platform.kept.clear();
    // No key is pressed before Start, so there is neither a test nor a training to keep.
    StartTest();
    session.Start();
    EXPECT_TRUE(platform.kept.empty());
}

TEST_F(SpeedTestSessionTest, OnlyATestsLengthStartsOne)
{
    TestSetup setup;
    setup.minutes = 2;
    EXPECT_THROW(session.StartTest(setup, std::make_unique<RepeatedLine>(W("а"))), std::invalid_argument);
    EXPECT_FALSE(session.TestRuns());
    // The refusal comes before anything changes: the running training keeps its line.
    EXPECT_NE(cp1251::ToUtf8(S().PracticeLine), "а");
}

class DailyGoalSessionTest : public SpeedTestSessionTest {};

TEST_F(DailyGoalSessionTest, ShowsTodaysProgressAndChimesOnceWhenTheTrainingReachesTheGoal)
{
    platform.goalMinutes = 20;
    platform.secondsToday = 19 * 60;
    // The fixture already chose this user before the goal was set, so choosing again is what makes
    // the session ask for it.
    EXPECT_EQ(Trace(session.ChangeUser(W("Маша"))), "Goal Сегодня 19 из 20 мин");
    // The training's own current letter is pressed, so the time counted below belongs to a
    // training under way.
    Press(cp1251::ToUtf8(S().CurrentChar()).c_str());
    std::string steps;
    // A tick counts as one second of training although the platform's clock stands still: 19
    // minutes and 60 ticks make 20.
    for (int tick = 0; tick < 60; ++tick)
        steps += Trace(session.Tick());
    // The ticks' traces are joined without a separator, so this also shows that a single tick gave
    // all three steps and the others gave none.
    EXPECT_EQ(steps, "Goal Сегодня 20 из 20 мин, Chime, Reached Цель на сегодня достигнута: 20 мин.");
    for (int tick = 0; tick < 60; ++tick)
        steps += Trace(session.Tick());
    // Looks for a second chime from just behind the first; finding none is the expected outcome.
    EXPECT_EQ(steps.find("Chime", steps.find("Chime") + 1), std::string::npos) << "once a day: " << steps;
}

TEST_F(DailyGoalSessionTest, AnotherLearnerReachingTheirGoalTheSameDayHearsTheChimeToo)
{
    platform.goalMinutes = 1;
    const auto reach = [this] {
        Press(cp1251::ToUtf8(S().CurrentChar()).c_str());
        std::string steps;
        // One tick more than the minute the goal needs.
        for (int tick = 0; tick < 61; ++tick)
            steps += Trace(session.Tick());
        // Ends the training just counted, so the next call begins with a new one.
        session.Start();
        return steps.find("Chime") != std::string::npos;
    };
    session.ChangeUser(W("Маша"));
    EXPECT_TRUE(reach());
    session.ChangeUser(W("Петя"));
    EXPECT_TRUE(reach()) << "Петя's own goal, reached for the first time today";
    session.ChangeUser(W("Петя"));
    // The platform still answers zero seconds for today, so the session itself has to remember
    // that this learner has already reached the goal.
    EXPECT_FALSE(reach()) << "once a day for each";
}

TEST_F(DailyGoalSessionTest, WithoutAGoalNothingIsShown)
{
    EXPECT_EQ(Trace(session.ChangeUser(W("Маша"))), "");
    Press(cp1251::ToUtf8(S().CurrentChar()).c_str());
    std::string steps;
    for (int tick = 0; tick < 100; ++tick)
        steps += Trace(session.Tick());
    EXPECT_EQ(steps, "");
}

TEST_F(DailyGoalSessionTest, AGoalSetIsKeptForTheUserAndShownAtOnce)
{
    // 300 seconds are the 5 minutes shown as soon as a goal is set.
    platform.secondsToday = 300;
    session.ChangeUser(W("Маша"));
    EXPECT_EQ(Trace(session.SetDailyGoal(30)), "Goal Сегодня 5 из 30 мин");
    EXPECT_EQ(session.DailyGoal(), 30);
    // Zero removes the goal: the display is cleared, and the zero is kept for the user like any
    // other value.
    EXPECT_EQ(Trace(session.SetDailyGoal(0)), "Goal ");
    ASSERT_EQ(platform.goalsKept.size(), 2u);
    EXPECT_EQ(platform.goalsKept[0], (std::pair<Text, std::int32_t>{W("Маша"), 30}));
    EXPECT_EQ(platform.goalsKept[1].second, 0);
}

// A test on a passage of a learner's text: where the text goes on after it.
// The text's lines, each a paragraph: "Первая строка." at 0, "Вторая
// строка." at 15, "Третья строка." at 30; the text is 44 long.
constexpr std::int64_t BookId = 7;
std::shared_ptr<const Text> ThreeLines()
{
    // Each line has 14 characters and a line break takes one place, which gives the starts 0, 15
    // and 30.
    return std::make_shared<const Text>(W("Первая строка.\nВторая строка.\nТретья строка."));
}

enum class TestEnd { TimeUp, Escape, TrainerLeft };

struct PassageCase {
    const char* name;
    // May lie inside a line: 20 falls in the second, and the test then starts at 15, that line's
    // beginning.
    std::size_t from;    // the text's place when the test starts
    const char* typed;   // "|" types the rest of the line on the screen through
    TestEnd end;
    // Empty when the test must leave the text's place alone.
    std::vector<std::int64_t> kept;  // the places kept, in order
};
void PrintTo(const PassageCase& row, std::ostream* out) { *out << row.name; }

class TestOnATextTest : public SpeedTestSessionTest, public ::testing::WithParamInterface<PassageCase> {
protected:
    std::string StartPassage(std::size_t from)
    {
        TestSetup setup;
        setup.material = speed_test::Material::Text;
        setup.materialTitle = W("Книга");
        setup.textId = BookId;
        return Trace(session.StartTest(setup, std::make_unique<TextLineSource>(ThreeLines(), from)));
    }
    // Each key a second after the one before.
    void Type(const char* utf8)
    {
        for (const char c : W(utf8)) {
            if (c == '|') {
                // A copy, because finishing the line puts the next one into PracticeLine and the
                // loop would run on into it.
                const Text line = S().PracticeLine;
                // CursorPos counts from 1, so a bar in the middle of a line types only what is
                // left of it.
                for (std::size_t i = static_cast<std::size_t>(S().CursorPos - 1); i < line.size(); ++i)
                    Key(static_cast<unsigned char>(line[i]));
            } else {
                Key(static_cast<unsigned char>(c));
            }
        }
    }
    void Key(unsigned char key)
    {
        // One second a key keeps the cases within the minute: "|Вто" takes 17 keys.
        At(platform.elapsed + 1000ms);
        session.Key({key});
    }
    std::vector<std::int64_t> Kept() const
    {
        std::vector<std::int64_t> places;
        for (const auto& [id, place] : platform.positions) {
            // Also checks that the place was kept for the test's own text and not for another.
            EXPECT_EQ(id, BookId);
            places.push_back(place);
        }
        return places;
    }
};

TEST_P(TestOnATextTest, MovesTheTextsPlacePastWhatTheTestTyped)
{
    const PassageCase& row = GetParam();
    StartPassage(row.from);
    Type(row.typed);
    EXPECT_TRUE(session.TestRuns()) << "the keys fit in the minute";
    switch (row.end) {
    case TestEnd::TimeUp:
        // The minute runs from the first key, so 60 seconds after the last one it is certainly
        // over.
        At(platform.elapsed + 60'000ms);
        EXPECT_NE(Trace(session.TestClock()).find("Result"), std::string::npos);
        break;
    case TestEnd::Escape: session.Key({KeyEscape}); break;
    case TestEnd::TrainerLeft: session.Leave(); break;
    }
    EXPECT_FALSE(session.TestRuns());
    EXPECT_EQ(Kept(), row.kept);
}

// From 0, "|Вто" keeps 15 once the first line is typed through. If the time then runs out, the
// begun second line counts as used and 30 follows; after Escape the place stays at 15. On the last
// line there is no next one, so "Тр" from 30 leads to 44, the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Passages, TestOnATextTest,
    ::testing::Values(
        // The time up: past every line begun, so that nothing the test
        // showed and the learner typed is offered again.
        PassageCase{"TimeUpMidwayThroughTheSecondLine", 0, "|Вто", TestEnd::TimeUp, {15, 30}},
        PassageCase{"TimeUpWithTheNextLineShownButNotBegun", 0, "|", TestEnd::TimeUp, {15}},
        PassageCase{"TimeUpAfterOnlyAWrongKey", 0, "ж", TestEnd::TimeUp, {15}},
        PassageCase{"TimeUpOnTheLastLineLeavesTheTextDone", 30, "Тр", TestEnd::TimeUp, {44}},
        PassageCase{"StartsAtTheLineThatHoldsThePlace", 20, "Вто", TestEnd::TimeUp, {30}},
        // Without a result the test is kept as a training, and the place
        // too: at the lines typed through.
        PassageCase{"EscapeMidwayThroughTheSecondLine", 0, "|Вто", TestEnd::Escape, {15}},
        PassageCase{"EscapeMidwayThroughTheFirstLine", 0, "Пер", TestEnd::Escape, {}},
        PassageCase{"EscapeBeforeAnyKey", 15, "", TestEnd::Escape, {}},
        PassageCase{"TrainerLeftMidwayThroughTheSecondLine", 0, "|Вт", TestEnd::TrainerLeft, {15}}),
    [](const ::testing::TestParamInfo<PassageCase>& info) { return std::string(info.param.name); });

TEST_F(TestOnATextTest, ATrainingOnTheSameTextGoesOnPastThePassage)
{
    const struct {
        const char* how;
        TestEnd end;
        const char* nextLine;
    } rows[] = {
        {"time up", TestEnd::TimeUp, "Третья строка."},
        {"Escape", TestEnd::Escape, "Вторая строка."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        // Both rows use the same session, and Kept must show this row's places only.
        platform.positions.clear();
        session.StartText({ThreeLines(), 0, BookId, W("Книга")});
        Type("|");
        ASSERT_EQ(Kept(), std::vector<std::int64_t>{15});
        // Starts the passage at 15, where the training has just arrived, with that training
        // waiting behind the test.
        StartPassage(15);
        EXPECT_EQ(cp1251::ToUtf8(S().PracticeLine), "Вторая строка.");
        Type("Вто");
        if (row.end == TestEnd::TimeUp) {
            At(platform.elapsed + 60'000ms);
            session.TestClock();
        } else {
            session.Key({KeyEscape});
        }
        EXPECT_EQ(cp1251::ToUtf8(S().PracticeLine), row.nextLine) << "the training on the text, where the test left it";
        Type("|");
        // After Escape the second line is typed again and leads to 30; after the time is up the
        // third is typed, beyond it.
        EXPECT_GE(Kept().back(), 30) << "the training never takes the place back behind the passage";
    }
}

TEST_F(TestOnATextTest, APassageTypedToTheTextsEndNamesTheTestsText)
{
    // Another text is being practised when the test starts, so a message that took its title from
    // the training would name the wrong one.
    session.StartText({std::make_shared<const Text>(W("Другой текст.")), 0, BookId + 1, W("Другая")});
    StartPassage(30);
    const Text line = S().PracticeLine;
    Steps last;
    for (std::size_t i = 0; i < line.size(); ++i) {
        At(platform.elapsed + 1000ms);
        // Keeps the steps of the latest key only; after the loop these are the steps of the key
        // that finished the text.
        last = session.Key({static_cast<unsigned char>(line[i])});
    }
    Text message;
    for (const Step& step : last)
        if (step.kind == Step::Kind::ShowMessage)
            message = Text(step.text);
    EXPECT_EQ(cp1251::ToUtf8(message), "Текст «Книга» напечатан до конца.");
    // Kept also checks the id, so the other text's place was not touched.
    EXPECT_EQ(Kept(), std::vector<std::int64_t>{44});
}

}  // namespace


TEST_F(TestOnATextTest, TheStripLightsTheWholeKeyboardWhileATextIsTyped)
{
    // A text holds capitals, digits and marks; the course's letters do not.
    EXPECT_FALSE(session.LightsWholeKeyboard());
    session.StartText({ThreeLines(), 0, BookId, W("Книга")});
    EXPECT_TRUE(session.LightsWholeKeyboard());
    SpeedTestSessionTest::StartTest();
    EXPECT_FALSE(session.LightsWholeKeyboard()) << "a test on words, the text waiting behind it";
    session.Key({KeyEscape});
    EXPECT_TRUE(session.LightsWholeKeyboard()) << "back on the text";
    // Start puts the course in place of the text, so the Escape at the end returns to letters and
    // not to the text.
    session.Start();
    StartPassage(15);
    EXPECT_TRUE(session.LightsWholeKeyboard()) << "a test on a passage of a text";
    session.Key({KeyEscape});
    EXPECT_FALSE(session.LightsWholeKeyboard()) << "back on the course";
}
