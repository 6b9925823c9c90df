// One training session: the rules, the source of the lines, the training's
// history, the key hints and the weak letters, behind one object. Each event
// of the window (a key, a tick, a start, a level chosen, an option changed,
// the program left) returns, in order, what the window must then show or do,
// with everything it needs to show it; the window never reads the rules.
#pragma once

#include "core/adaptive/letter_weights.h"
#include "core/hints/key_hints.h"
#include "core/history/training_log.h"
#include "core/practice_days/goal_tracker.h"
#include "core/session/material.h"
#include "core/session/platform.h"
#include "core/texts/text_line_source.h"
#include "core/speed_test/test_report.h"
#include "core/training/random.h"
#include "core/training/trainer.h"
#include "core/whole_keyboard/shift_side.h"

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string_view>

// One judged key: the byte the rules judge and the Shift held with it.
struct KeyEvent {
    // Both: both Shifts, or Shift held without telling which.
    enum class Shift { None, Left, Right, Both };
    unsigned char judged = 0;
    Shift shift = Shift::None;
};

// The Shift of a character key typed with Shift held (`shiftHeld`, as the
// desktop saw it), by the Shift keys down: both, or neither (one pressed
// while another window had the keys), leave no side to judge.
KeyEvent::Shift ShiftOfKey(bool shiftHeld, ShiftsDown down);

// The ticks of "Настройка" that the session reads.
struct SessionOptions {
    bool errorCorrection = false;  // N6 "Исправление ошибок"
    bool sound = true;             // N9 "Звук"
    bool russianLayout = false;    // "ЙЦУКЕН на любой раскладке"
    bool otherHandShift = false;   // "Shift другой рукой": the same hand's Shift makes a wrong key
    bool yoAsYe = true;            // "Ё можно печатать как Е": a text's ё shown, and typed, as е
    MaterialOptions material;
    bool operator==(const SessionOptions&) const = default;
};

// One thing the window does, with what it needs for it.
struct Step {
    enum class Kind {
        CloseWindow,        // Escape: the program ends
        ShowLine,           // repaint at once: `line` as `at` has it (cursor, errors for the gauge, over)
        PlaySound,          // `sound`, in the background, cutting the one still playing
        PlaySoundToEnd,     // `sound`, to its end before going on
        Pause,              // a blocking pause of `pauseMs`
        ShowTypedCount,     // Label5 <- at.typedCount
        LightKey,           // the keyboard strip <- at.nextChar (0: none)
        ShowSpeedAndScore,  // Label3 <- speed, Label6 <- score
        ShowBand,           // the band above the line <- `text`, hidden when empty
        ShowHints,          // the hint box <- hints
        AddResult,          // the record table <- at.typedCount in at.elapsedSeconds, for the user
        ShowRecords,        // the records window, modal
        Fail,               // an AppError of `text`: the window shows it, the rest is dropped
        ShowMessage,        // an information box of `text`, modal (a text typed to its end)
        ShowTimeLeft,       // a speed test's time left <- `text` ("0:59"); empty: the test is over
        ShowTestResult,     // the result window of the test that ended (TrainingSession::TestResult())
        ShowGoal,           // the daily goal's progress <- `text`, hidden when empty
        GoalReached,        // the goal reached just now: a short chime (`sound`, unless silent) and `text`
    };
    Kind kind = Kind::ShowLine;
    StepState at{};
    // ShowLine's line, ShowBand's and Fail's text: valid until the next call
    // of the session.
    std::string_view line{};
    std::string_view text{};
    SoundId sound = SoundId::MsgType;
    int pauseMs = 0;
    std::int64_t speed = 0;
    Extended score = 0;
    HintsShown hints{};
};

// The steps of one event, held in place: a key allocates nothing.
class Steps {
public:
    static constexpr std::size_t Capacity = 16;
    void push_back(const Step& step);
    const Step* begin() const { return items.data(); }
    const Step* end() const { return items.data() + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Step& operator[](std::size_t i) const { return items[i]; }

private:
    std::array<Step, Capacity> items{};
    std::size_t count = 0;
};

// The caption of the band while the weak letters' weights are still being
// read: the lines are mixed evenly meanwhile.
extern const Text WeightsAwaitedCaption;

// A learner's text to train on, as the texts menu opened it.
struct TextChoice {
    std::shared_ptr<const Text> text;    // as PrepareText made it
    std::size_t position = 0;            // where to go on: a character of it
    std::optional<std::int64_t> id;      // texts.id; nothing where History.db cannot keep it
    Text title;
};

// What a speed test is run on.
struct TestSetup {
    std::int32_t minutes = 1;  // one of speed_test::TestMinutes
    speed_test::Material material = speed_test::Material::Words;
    Text materialTitle;                   // the text's title
    std::optional<std::int64_t> textId;   // texts.id of the text
};

// The chime of the daily goal reached.
inline constexpr SoundId GoalChimeSound = SoundId::MsgBell;

class TrainingSession {
public:
    // `sequences`: Default.txt's; `seed` starts the stream of draws.
    TrainingSession(TrainingPlatform& platform, SequenceList sequences, std::uint32_t seed);
    ~TrainingSession();
    TrainingSession(const TrainingSession&) = delete;
    TrainingSession& operator=(const TrainingSession&) = delete;

    // "Начать тренировку": a new training at the level reached. The one it
    // ends is kept first.
    Steps Start();
    // A level chosen in the level dialog (1..LevelCount): a new training there.
    Steps ChooseLevel(std::int32_t level);
    // The ticks changed: a new material starts a new training, the Russian
    // layout ticked drops the Latin layout's hint. "Слова" ticked the first
    // time reads Words.txt: AppError "Cannot open file Words.txt" when it
    // cannot, and nothing changes.
    Steps ChangeOptions(const SessionOptions& options);
    Steps Key(const KeyEvent& key);
    // The one-second timer.
    Steps Tick();
    // The program is left: the training in progress is kept.
    Steps Leave();
    // History.db has answered a question of this session (the weak letters'
    // weights): what it changes on the screen.
    Steps StorageAnswered();
    // A training on a learner's text, from the line that holds its position
    // to its end, which ends the training (the end chime and a message). The
    // training in progress is kept; "Начать тренировку", a level chosen or a
    // new material go back to the course. The position is kept in History.db
    // (TrainingPlatform::KeepTextPosition) at every line typed to its end.
    Steps StartText(const TextChoice& choice);
    // Where the learner is in the text trained on; nothing on the course.
    std::optional<std::size_t> TextPosition() const;
    std::optional<std::int64_t> TextId() const { return text ? textId : std::nullopt; }

    // The name the trainings are kept and judged under from now on; the
    // user's daily goal and today's practice are read for it, and shown
    // when they come (at once, or from StorageAnswered()).
    Steps ChangeUser(const Text& user);

    // A speed test in place of the training: the training in progress is
    // kept, the lines come from `material`, no error limit ends it and it
    // takes no place in the records. The time runs from its first judged key;
    // when it is up the test is kept and its result shown, and a training of
    // the material chosen before starts. Escape, or a command that starts a
    // training, ends it without a result (kept as a training of its material).
    Steps StartTest(const TestSetup& setup, std::unique_ptr<LineSource> material);
    // A test on a passage of one of the learner's texts (setup.textId), from
    // the place the text was left at. The place moves on with the lines typed
    // through, and when the time is up past the line begun then, so that
    // nothing the test showed is offered again; a test ended without a
    // result keeps the place as a training does, at the lines typed through.
    // A training on the same text goes on from there.
    Steps StartTest(const TestSetup& setup, std::unique_ptr<TextLineSource> passage);
    // A source of `material` drawn from what this session's sources draw from.
    // Throws AppError when Words.txt, needed and not read yet, cannot be read.
    std::unique_ptr<LineSource> MakeSource(const MaterialOptions& material);
    // When MsToTestClock() says: the time left, and at the end the result.
    Steps TestClock();
    // Milliseconds to the next change of the time left; nothing without a
    // test whose time runs.
    std::optional<std::int64_t> MsToTestClock();
    bool TestRuns() const { return test != nullptr; }
    // The result of the test that ended last.
    const speed_test::TestReport& TestResult() const { return testReport; }

    // The current user's daily goal in minutes, 0 for none: kept in History.db.
    Steps SetDailyGoal(std::int32_t minutes);
    std::int32_t DailyGoal() const { return goal.Goal(); }

    // Everything the window shows of the training as it stands, for a
    // window painted afresh.
    Steps ShowAll() const;

    const SessionOptions& CurrentOptions() const { return options; }
    // Whether the keyboard strip lights the key of every character the
    // Russian layout types (the number row, Ё, the other hand's Shift) or
    // the letter rows only: the whole keyboard where the lines hold more
    // than lower-case letters, a learner's text among them.
    bool LightsWholeKeyboard() const
    {
        return options.material.wholeKeyboard.Any() || (test ? testPassage != nullptr : text != nullptr);
    }
    // The weak letters' weights, or the daily goal with today's practice,
    // are still being read from History.db.
    bool AwaitsStorage() const { return weightsAwaited.valid() || practiceAwaited.valid(); }

    // For tests, tools and benchmarks: the rules themselves.
    Trainer& Rules() { return trainer; }
    const Trainer& Rules() const { return trainer; }

private:
    // Words.txt, read the first time a material needs it; throws AppError.
    void ReadWords();
    Steps StartTraining(EndReason ending);
    // Ends a test without a result: its keys are kept as a training of its
    // material, and the lines come from the material chosen before.
    void CancelTest(Steps& steps);
    Steps FinishTest(const history::Moment& now);
    Steps BeginTest(const TestSetup& setup, std::unique_ptr<LineSource> material, TextLineSource* passage);
    // The place a test left its text at: kept, and taken by a training on it.
    void TestLeftTextAt(std::size_t position);
    std::int64_t TestMs(const history::Moment& now) const;
    // The goal's progress and chime, when they changed.
    void GoalSteps(Steps& steps, bool always);
    void TakeArrivedPractice();
    Options RulesOptions() const;
    // Turns what the rules answered into the window's steps, taking the
    // history's own steps on the way.
    void Carry(const Effects& effects, Steps& steps);
    Step LineStep(const StepState& at, bool replaced) const;
    Step BandStep();
    void AskForWeights();
    bool TakeArrivedWeights();
    Text BandCaption() const;
    // What the training in progress is made of, as History.db keeps it.
    history::TrainingKind KindOfTraining() const;
    // Back from a text to the course's material.
    void LeaveText();

    TrainingPlatform& platform;
    SessionOptions options;  // before the source, which is made from them
    Random random;
    LineGenerator generator;
    Materials materials;
    std::unique_ptr<LineSource> source;
    Trainer trainer;
    history::TrainingLog log;
    KeyHints hints;
    Text user;
    // The weak letters of the training in progress: being read, or read.
    std::future<std::vector<LetterTally>> weightsAwaited;
    std::optional<LetterWeights> weights;
    std::optional<KeyboardWeights> keyWeights;  // the digits', marks', ё's and capitals'
    Text band;  // the band's caption as last shown

    WordList words;  // Words.txt, read when "Слова" is first ticked
    // The learner's text trained on (the source), when it is one.
    TextLineSource* text = nullptr;
    std::optional<std::int64_t> textId;
    Text textTitle;
    Text message;  // ShowMessage's text

    // The speed test running, with the source of its lines; the source of
    // the training before it waits meanwhile.
    std::unique_ptr<speed_test::SpeedTestRun> test;
    std::unique_ptr<LineSource> sourceBeforeTest;
    TestSetup testSetup;
    std::string testStartedAt;
    std::future<std::vector<speed_test::StoredTest>> testsAwaited;
    Text timeLeft;  // as last shown
    // The test's passage of a learner's text, and whether a key was judged on
    // the line on the screen.
    TextLineSource* testPassage = nullptr;
    bool testLineBegun = false;
    speed_test::TestReport testReport;

    // The daily goal: the training in progress began on this day (nothing
    // before its first key), and what was shown last.
    practice_days::GoalTracker goal;
    std::future<DailyPractice> practiceAwaited;
    std::optional<practice_days::Day> trainingDay;
    Text goalShown;
    Text goalMessage;
    std::optional<std::int32_t> goalSetWhileReading;
    // A test ended without a result is kept as a training of its material.
    std::optional<history::TrainingKind> keepTestAs;
    // The moment of the key being judged in a test, read once for the test and the log.
    std::optional<history::Moment> keyMoment;
};
