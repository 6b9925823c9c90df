/*
 * Drives a training by passing each window event to the trainer and turning the effects it answers
 * with into steps for the window. On the way the same effects feed the training log, a running
 * speed test, the daily goal and the saved place in a text. Lines come from one owned source,
 * swapped when the course, a learner's text or a test takes over; a test parks the former source
 * and gives it back. Reads of the history are futures, polled without waiting. Captions are stored
 * in members before a step points at them, because steps hold only views.
 */
#include "core/session/training_session.h"

#include "core/practice_days/practice_history.h"
#include "core/speed_test/test_history.h"

#include <algorithm>
#include "core/text/app_error.h"
#include "core/whole_keyboard/shift_side.h"

#include <stdexcept>

const Text WeightsAwaitedCaption = cp1251::FromUtf8("Трудные буквы: история ещё читается, пока все буквы поровну");

KeyEvent::Shift ShiftOfKey(bool shiftHeld, ShiftsDown down)
{
    if (!shiftHeld)
        return KeyEvent::Shift::None;
    if (down.left == down.right)
        return KeyEvent::Shift::Both;
    return down.left ? KeyEvent::Shift::Left : KeyEvent::Shift::Right;
}

void Steps::push_back(const Step& step)
{
    // The seventeenth step of one event throws instead of writing past the array, so a new step
    // has to fit into the longest chain of calls that builds one list.
    if (count == Capacity)
        throw std::length_error("too many steps for one event");
    items[count++] = step;
}

// Members are initialised in the order they are declared, so options, random, generator and
// materials have to stay ahead of source, and source ahead of trainer. The seed is set in the
// body, once all of them exist.
TrainingSession::TrainingSession(TrainingPlatform& platform, SequenceList sequences, std::uint32_t seed)
    : platform(platform), generator(random, std::move(sequences)), materials{generator, random},
      source(MakeLineSource(options.material, materials)), trainer(*source)
{
    random.SeedRandom(seed);
}

TrainingSession::~TrainingSession() = default;

Options TrainingSession::RulesOptions() const
{
    Options rules;
    rules.errorCorrection = options.errorCorrection;
    rules.frequentSequences = options.material.frequentSequences;
    // A pointer into the session's own optional: the returned rules are good only until the
    // weights are reset, so they are built anew for each call.
    rules.weakLetters = weights ? &*weights : nullptr;
    // The rest of the keyboard's weights only where its lines place it.
    rules.weakKeys = keyWeights && options.material.wholeKeyboard.Any() ? &*keyWeights : nullptr;
    // A test runs on its own material, evenly, with no error limit.
    if (test) {
        rules = speed_test::TestOptions(rules);
        rules.weakLetters = nullptr;
        rules.weakKeys = nullptr;
    }
    return rules;
}

Steps TrainingSession::Start()
{
    Steps steps;
    // The test has to be cancelled before LeaveText. The other way round, CancelTest would bring
    // the text's source back from sourceBeforeTest after text had been cleared.
    if (test)
        CancelTest(steps);
    LeaveText();
    for (const Step& step : StartTraining(EndReason::NewTraining))
        steps.push_back(step);
    return steps;
}

Steps TrainingSession::StartText(const TextChoice& choice)
{
    Steps steps;
    if (test)
        CancelTest(steps);
    auto chosen = std::make_unique<TextLineSource>(choice.text, choice.position);
    chosen->TypeYoAsYe(options.yoAsYe);
    // A second pointer that owns nothing; ownership goes to source below. Being set is also the
    // sign that a text is trained on, so it has to be cleared whenever that source is dropped.
    text = chosen.get();
    textId = choice.id;
    textTitle = choice.title;
    // The trainer is switched first, since the assignment that follows destroys the source it was
    // given before.
    trainer.UseSource(*chosen);
    source = std::move(chosen);
    for (const Step& step : StartTraining(EndReason::NewTraining))
        steps.push_back(step);
    return steps;
}

std::optional<std::size_t> TrainingSession::TextPosition() const
{
    if (!text)
        return std::nullopt;
    return text->Position();
}

// Leaves textId and textTitle at their old values, so textId means something only while text is
// set, which is what TextId() and KindOfTraining() check.
void TrainingSession::LeaveText()
{
    if (!text)
        return;
    std::unique_ptr<LineSource> course = MakeLineSource(options.material, materials);
    trainer.UseSource(*course);
    source = std::move(course);
    text = nullptr;
}

history::TrainingKind TrainingSession::KindOfTraining() const
{
    history::TrainingKind kind;
    kind.material = MaterialBits(options.material.wholeKeyboard) |
                    (options.otherHandShift ? history::MaterialOtherHandShift : 0);
    // The bit records the tick, the mode what the lines really were. With words and frequent
    // sequences both ticked, MaterialWords is set but the mode stays as it was.
    if (options.material.words)
        kind.material |= history::MaterialWords;
    if (UsesWords(options.material))
        kind.mode = history::TrainingMode::Words;
    if (text) {
        kind.mode = history::TrainingMode::Text;
        kind.textId = textId;
    }
    return kind;
}

Steps TrainingSession::StartTraining(EndReason ending)
{
    // The first line is a drill, which no weight changes; the weights are
    // asked for once the training that ended is kept, so that it counts too.
    weights.reset();
    keyWeights.reset();
    weightsAwaited = {};
    Steps steps;
    Carry(trainer.N3Click(RulesOptions(), ending), steps);
    // If a training was recorded, Carry has used this label already. Clearing it keeps a leftover
    // from being put on a later, ordinary training.
    keepTestAs.reset();
    trainingDay.reset();
    if (!test)
        AskForWeights();
    steps.push_back(BandStep());
    return steps;
}

// Keeps the order of StartTraining with another call to the trainer: drop the old weights, let
// Carry hand on the training that ended, then ask for new weights. No check for a test is needed
// before asking, as CancelTest has removed it.
Steps TrainingSession::ChooseLevel(std::int32_t level)
{
    weights.reset();
    keyWeights.reset();
    weightsAwaited = {};
    Steps steps;
    if (test)
        CancelTest(steps);
    LeaveText();
    Carry(trainer.ChooseLevel(level, RulesOptions()), steps);
    keepTestAs.reset();
    trainingDay.reset();
    AskForWeights();
    steps.push_back(BandStep());
    return steps;
}

void TrainingSession::ReadWords()
{
    if (materials.words)
        return;
    // Read into a local first. materials.words is set only after a read that gave words, so a
    // failure leaves it null and the next call tries again. An empty list is treated like a file
    // that cannot be opened.
    auto read = WordList::FromFile(WordListFileName);
    if (!read || read->empty())
        throw AppError::CannotOpen(WordListFileName);
    words = std::move(*read);
    materials.words = &words;
}

// This changes the session: MakeLineSource marks the keyboard ticks of this material as drilled,
// so a later source with the same ticks brings no drill line for them.
std::unique_ptr<LineSource> TrainingSession::MakeSource(const MaterialOptions& material)
{
    if (UsesWords(material))
        ReadWords();
    return MakeLineSource(material, materials);
}

Steps TrainingSession::ChangeOptions(const SessionOptions& next)
{
    // Has to come before the exchange below. An AppError thrown after it would leave the new ticks
    // stored while the source still followed the old ones.
    if (UsesWords(next.material))
        ReadWords();
    const SessionOptions before = std::exchange(options, next);
    if (text)
        text->TypeYoAsYe(next.yoAsYe);
    Steps steps;
    if (next.russianLayout && !before.russianLayout && hints.RussianLayoutEmulated())
        steps.push_back({.kind = Step::Kind::ShowHints, .hints = hints.Shown()});
    // The other ticks need no new training: sound, error correction and the Shift rule are read
    // from options at each event, so they act on the training in progress.
    if (next.material == before.material)
        return steps;
    if (test)
        CancelTest(steps);
    std::unique_ptr<LineSource> chosen = MakeLineSource(next.material, materials);
    trainer.UseSource(*chosen);
    source = std::move(chosen);
    text = nullptr;
    // Decided by a change of the frequent sequences tick in either direction; going from letters
    // to words, for instance, is a plain NewTraining.
    const EndReason ending = next.material.frequentSequences != before.material.frequentSequences
                                 ? EndReason::FrequentSwitch
                                 : EndReason::NewTraining;
    for (const Step& step : StartTraining(ending))
        steps.push_back(step);
    return steps;
}

Steps TrainingSession::Key(const KeyEvent& key)
{
    if (test) {
        // One reading decides both whether the time is up and when the key was judged. Carry takes
        // it from keyMoment, so a key let through at 59999 ms is not then judged at 60001 ms.
        const history::Moment now = platform.Now();
        // Tested before the time, so Escape cancels the test even when its time has just run out.
        if (key.judged == KeyEscape) {
            Steps steps;
            CancelTest(steps);
            for (const Step& step : StartTraining(EndReason::NewTraining))
                steps.push_back(step);
            return steps;
        }
        // A key after the time is up is not the test's: the test ends.
        if (test->TimeUp(TestMs(now)))
            return FinishTest(now);
        keyMoment = now;
    }
    // Weights that arrived since are taken up from the next mixed line.
    Steps steps;
    // valid() has to be asked first, because waiting on a future without a shared state is
    // undefined behaviour.
    if (weightsAwaited.valid() && TakeArrivedWeights())
        steps.push_back(BandStep());
    const Text asked = trainer.State().CurrentChar();
    // Shift::Both becomes two falses, just as None does, so no side is named to ShiftSideWrong.
    const ShiftsDown shifts{key.shift == KeyEvent::Shift::Left, key.shift == KeyEvent::Shift::Right};
    // The asked character may be empty, and then there is no first byte to judge; the check ahead
    // of the call guards asked[0].
    const bool shiftSideWrong = !asked.empty() && ShiftSideWrong(options.otherHandShift, static_cast<unsigned char>(asked[0]),
                                                                 key.judged, shifts);
    // Runs before FormKeyPress, which may move on to the next character: the hint has to be judged
    // against the character that was asked when the key came.
    if (hints.KeyJudged(key.judged, key.shift != KeyEvent::Shift::None, AskedCharacter(trainer.State()), shiftSideWrong))
        steps.push_back({.kind = Step::Kind::ShowHints, .hints = hints.Shown()});
    Carry(trainer.FormKeyPress(key.judged, RulesOptions(), shiftSideWrong), steps);
    keyMoment.reset();
    return steps;
}

Steps TrainingSession::Tick()
{
    Steps steps;
    if (const std::optional<TickResult> tick = trainer.Timer1Timer())
        steps.push_back({.kind = Step::Kind::ShowSpeedAndScore, .speed = tick->speed, .score = tick->score});
    // Called even when the timer gave no result, since the goal's progress also depends on the day
    // and on the seconds practised.
    GoalSteps(steps, false);
    return steps;
}

Steps TrainingSession::Leave()
{
    Steps steps;
    if (test)
        CancelTest(steps);
    Carry(trainer.Leave(EndReason::Exit), steps);
    keepTestAs.reset();
    return steps;
}

Steps TrainingSession::StorageAnswered()
{
    Steps steps;
    // The call does not say which read was answered, so both futures are polled, and one still
    // pending is left for a later call.
    if (weightsAwaited.valid() && TakeArrivedWeights())
        steps.push_back(BandStep());
    if (practiceAwaited.valid()) {
        TakeArrivedPractice();
        GoalSteps(steps, false);
    }
    return steps;
}

Steps TrainingSession::ShowAll() const
{
    Steps steps;
    steps.push_back(LineStep(trainer.Shown(), false));
    if (test)
        steps.push_back({.kind = Step::Kind::ShowTimeLeft, .text = timeLeft});
    if (!goalShown.empty())
        steps.push_back({.kind = Step::Kind::ShowGoal, .text = goalShown});
    return steps;
}

void TrainingSession::AskForWeights()
{
    if (text || !DrillsWeakLetters(options.material))
        return;
    weightsAwaited = platform.ReadLetterTallies(user);
    // The answer may be there already, as OfflinePlatform's is. Taking it now lets the band show
    // its final caption without passing through the waiting one.
    TakeArrivedWeights();
}

bool TrainingSession::TakeArrivedWeights()
{
    // A wait of zero only polls, so neither a key nor the timer is held up by the history. The
    // future has to be valid here.
    if (weightsAwaited.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    try {
        const std::vector<LetterTally> tallies = weightsAwaited.get();
        weights = WeightsFromTallies(tallies);
        keyWeights = KeyboardWeightsFromTallies(tallies);
    } catch (const std::exception&) {
        // The history has its own window to say what is wrong with it; the
        // training goes on with the even mixing.
        weights.reset();
        keyWeights.reset();
    }
    weightsAwaited = {};
    // True after a failed read as well: the waiting caption has to leave the band either way, so
    // callers must send a new one.
    return true;
}

Text TrainingSession::BandCaption() const
{
    if (test || text || !DrillsWeakLetters(options.material))
        return source->Caption();
    if (weightsAwaited.valid())
        return WeightsAwaitedCaption;
    return DrilledLettersCaption(weights, LetterCountOfLevel(trainer.State().Level));
}

Step TrainingSession::BandStep()
{
    // band is both the storage behind the step's view and what Carry compares with to leave out an
    // unchanged caption, so it should be set only together with a step.
    band = BandCaption();
    return {.kind = Step::Kind::ShowBand, .text = band};
}

Step TrainingSession::LineStep(const StepState& at, bool replaced) const
{
    // The trainer has finished the whole event by the time its effects are carried, so
    // PracticeLine may already be the next line. A repaint from before the change needs the
    // replaced one.
    const Text& line = replaced ? trainer.ReplacedLine() : trainer.State().PracticeLine;
    return {.kind = Step::Kind::ShowLine, .at = at, .line = line};
}

// Takes the effects in order. Cases that break append a step; those that continue only feed the
// log, the test, the goal or the history. effect.shown is the state at that effect, while
// trainer.State() is the state after all of them.
void TrainingSession::Carry(const Effects& effects, Steps& steps)
{
    using Kind = Effect::Kind;
    bool textEnded = false;
    for (const Effect& effect : effects) {
        Step step{.at = effect.shown};
        switch (effect.kind) {
        case Kind::CloseWindow: step.kind = Step::Kind::CloseWindow; break;
        case Kind::Repaint: step = LineStep(effect.shown, effect.shown.lineReplaced); break;
        case Kind::PlaySound:
        case Kind::PlaySoundSync:
            // Without "Звук" nothing is played, but the pauses keep their lengths.
            if (!options.sound)
                continue;
            step.kind = effect.kind == Kind::PlaySound ? Step::Kind::PlaySound : Step::Kind::PlaySoundToEnd;
            step.sound = effect.sound;
            break;
        case Kind::Pause:
            step.kind = Step::Kind::Pause;
            step.pauseMs = effect.pauseMs;
            break;
        case Kind::SetTypedLabel: step.kind = Step::Kind::ShowTypedCount; break;
        case Kind::HighlightKey: step.kind = Step::Kind::LightKey; break;
        case Kind::AddResult: step.kind = Step::Kind::AddResult; break;
        case Kind::ShowRecords: step.kind = Step::Kind::ShowRecords; break;
        case Kind::JudgedKey: {
            // Kept in memory only: a key never waits for anything.
            const history::Moment now = keyMoment ? *keyMoment : platform.Now();
            // Set by the first judged key and kept until the next training starts, so one that
            // runs past midnight stays with the day it began on.
            if (!trainingDay)
                trainingDay = practice_days::LocalDay(now.wall);
            if (test) {
                testLineBegun = true;
                // Asked before Judged below, which starts the test's time with its first key. From
                // the second key on Started() is true, and the stored start is left alone.
                if (!test->Started())
                    testStartedAt = history::LocalIsoTime(now.wall);
                test->Judged(effect, TestMs(now));
                log.Judged(effect, effect.shown.level, RulesOptions(),
                           speed_test::TestKind(test->Seconds(), test->TestMaterial(), testSetup.textId), now);
            } else {
                log.Judged(effect, effect.shown.level, RulesOptions(), KindOfTraining(), now);
            }
            continue;
        }
        case Kind::RecordTraining:
            // Handed on at once: the end of a training never waits for the disk.
            if (auto training = log.Finish(effect, user, platform.Now())) {
                // The exchange empties keepTestAs, so the label of a cancelled test is used for
                // one training at most.
                if (keepTestAs)
                    training->kind = *std::exchange(keepTestAs, std::nullopt);
                // The start and the seconds are read here because the record is moved away just
                // below.
                if (const auto day = practice_days::StartDay(training->startedAt))
                    goal.TrainingKept(*day, training->seconds);
                platform.KeepTraining(std::move(*training));
                if (effect.reason == EndReason::TextEnd)
                    textEnded = true;
            }
            continue;
        // During a test text still points to the waiting training's source, so its place is not
        // saved then; only the test's passage, when it has an id, is.
        case Kind::NextLine:
            // A line of a text typed to its end: the place to go on from.
            if (text && textId && !test)
                platform.KeepTextPosition(*textId, static_cast<std::int64_t>(text->Position()));
            if (test && testPassage) {
                testLineBegun = false;
                if (testSetup.textId)
                    platform.KeepTextPosition(*testSetup.textId, static_cast<std::int64_t>(testPassage->Position()));
            }
            // The level may have risen, and weights may have come.
            if (BandCaption() == band)
                continue;
            step = BandStep();
            break;
        case Kind::EndTraining: continue;
        case Kind::LineFailed:
            step.kind = Step::Kind::Fail;
            step.text = trainer.LineFailure();
            break;
        }
        steps.push_back(step);
    }
    if (textEnded) {
        const Text& title = test ? testSetup.materialTitle : textTitle;
        message = cp1251::FromUtf8("Текст «") + title + cp1251::FromUtf8("» напечатан до конца.");
        steps.push_back({.kind = Step::Kind::ShowMessage, .text = message});
    }
}

Steps TrainingSession::ChangeUser(const Text& name)
{
    // The names are compared before user is overwritten. A goal set during the former read
    // belonged to the former user, so it is dropped as well.
    goal.ReadRequested(name != user);
    user = name;
    goalSetWhileReading.reset();
    practiceAwaited = platform.ReadDailyPractice(user, practice_days::LocalDay(platform.Now().wall));
    TakeArrivedPractice();
    Steps steps;
    GoalSteps(steps, false);
    return steps;
}

void TrainingSession::TakeArrivedPractice()
{
    if (!practiceAwaited.valid() || practiceAwaited.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    try {
        const DailyPractice practice = practiceAwaited.get();
        // A goal set while the read was under way wins over the stored one: with 15 stored and 20
        // set meanwhile the goal is 20, and with nothing set it is 15.
        goal.SetGoal(goalSetWhileReading.value_or(practice.goalMinutes));
        goal.StoredSeconds(practice.day, practice.seconds);
    } catch (const std::exception&) {
        // Without today's practice the progress is not shown; the history
        // has its own window to say why.
        goal.SetGoal(goalSetWhileReading.value_or(0));
    }
    practiceAwaited = {};
}

Steps TrainingSession::SetDailyGoal(std::int32_t minutes)
{
    // Out of range values are pulled to the nearest end, so -5 becomes 0, which means no goal.
    minutes = std::clamp(minutes, 0, practice_days::LongestGoalMinutes);
    goal.SetGoal(minutes);
    // Remembered so that the answer still on its way does not put the old goal back.
    if (practiceAwaited.valid())
        goalSetWhileReading = minutes;
    platform.KeepDailyGoal(user, minutes);
    Steps steps;
    // The step is forced even when the text is the same, so the window gets an answer to each
    // change of the goal, an empty text included.
    GoalSteps(steps, true);
    return steps;
}

void TrainingSession::GoalSteps(Steps& steps, bool always)
{
    // Without a goal the clock is not even read.
    if (goal.Goal() == 0 && goalShown.empty() && !always)
        return;
    const history::Moment now = platform.Now();
    const TrainingState& state = trainer.State();
    // Only a training under way adds its own seconds here. One that has ended was reported through
    // TrainingKept, so passing its time again would count it twice.
    const bool running = !state.AwaitingFirstKey && !state.TrainingOver;
    const practice_days::GoalTracker::Shown shown = goal.At(
        practice_days::LocalDay(now.wall), running ? trainingDay : std::nullopt, running ? state.ElapsedSeconds : 0);
    Text progress = shown.visible ? shown.progress : Text();
    if (always || progress != goalShown) {
        goalShown = std::move(progress);
        steps.push_back({.kind = Step::Kind::ShowGoal, .text = goalShown});
    }
    if (shown.chime) {
        // Copied out of the local result, which is gone when this call returns while the step
        // still views the text. With the sound off the message is sent all the same.
        goalMessage = shown.message;
        if (options.sound)
            steps.push_back({.kind = Step::Kind::PlaySound, .sound = GoalChimeSound});
        steps.push_back({.kind = Step::Kind::GoalReached, .text = goalMessage});
    }
}

std::int64_t TrainingSession::TestMs(const history::Moment& now) const
{
    // Uses the steady reading instead of the wall time, so setting the system clock does not
    // lengthen or shorten a test. Only differences between two such values mean anything.
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.steady.time_since_epoch()).count();
}

Steps TrainingSession::StartTest(const TestSetup& setup, std::unique_ptr<LineSource> material)
{
    return BeginTest(setup, std::move(material), nullptr);
}

Steps TrainingSession::StartTest(const TestSetup& setup, std::unique_ptr<TextLineSource> passage)
{
    // Taken before the move, which leaves passage empty. The pointer stays good because the object
    // itself only changes owner.
    TextLineSource* kept = passage.get();
    return BeginTest(setup, std::move(passage), kept);
}

Steps TrainingSession::BeginTest(const TestSetup& setup, std::unique_ptr<LineSource> material,
                                 TextLineSource* passage)
{
    // Made first: a length that is no test's throws before anything changed.
    auto run = std::make_unique<speed_test::SpeedTestRun>(setup.minutes, setup.material);
    Steps steps;
    if (test)
        CancelTest(steps);
    weights.reset();
    keyWeights.reset();
    weightsAwaited = {};
    // A running test has been cancelled by now, so what is parked here is the training's source,
    // not a test's. If that training is on a text, text goes on pointing into it.
    sourceBeforeTest = std::exchange(source, std::move(material));
    trainer.UseSource(*source);
    // Has to be set before StartTraining, which then gets the test's rules from RulesOptions and
    // asks for no weights.
    test = std::move(run);
    testSetup = setup;
    testPassage = passage;
    testLineBegun = false;
    testStartedAt.clear();
    // Asked now: the tests before this one, ready long before it ends.
    testsAwaited = platform.ReadTests(user);
    for (const Step& step : StartTraining(EndReason::NewTraining))
        steps.push_back(step);
    // Shows the full length, since the time runs only from the first judged key.
    timeLeft = speed_test::CountdownText(test->Seconds());
    steps.push_back({.kind = Step::Kind::ShowTimeLeft, .text = timeLeft});
    return steps;
}

// Needs a running test. It only labels the keys typed so far; the caller has to go on to
// StartTraining, the trainer's ChooseLevel or its Leave, whose effects make Carry record them
// under that label.
void TrainingSession::CancelTest(Steps& steps)
{
    // A test without a judged key has nothing to keep. Otherwise the kind is the test's own with
    // the mode of a training and without the length.
    if (test->Started()) {
        history::TrainingKind kind = speed_test::TestKind(test->Seconds(), test->TestMaterial(), testSetup.textId);
        kind.mode = test->TestMaterial() == speed_test::Material::Words ? history::TrainingMode::Words
                                                                        : history::TrainingMode::Text;
        kind.testSeconds.reset();
        keepTestAs = kind;
        // Kept already at each line typed through, as a training keeps it.
        if (testPassage)
            TestLeftTextAt(testPassage->Position());
    }
    // Cleared first, because it points into the test's source, which the next assignment destroys.
    testPassage = nullptr;
    source = std::move(sourceBeforeTest);
    trainer.UseSource(*source);
    test.reset();
    testsAwaited = {};
    timeLeft.clear();
    steps.push_back({.kind = Step::Kind::ShowTimeLeft, .text = timeLeft});
}

Steps TrainingSession::FinishTest(const history::Moment& now)
{
    Steps steps;
    const speed_test::TestScore score = test->Score();
    // The clock ended this test, not the trainer, so the closing effect is made by hand and
    // carries the test's own totals to the log.
    Effect end{Effect::Kind::RecordTraining};
    end.reason = EndReason::TimeUp;
    end.totals = speed_test::TestTotals(score);
    if (auto training = log.Finish(end, user, now)) {
        if (const auto day = practice_days::StartDay(training->startedAt))
            goal.TrainingKept(*day, training->seconds);
        platform.KeepTraining(std::move(*training));
    }
    // The report is filled while test, testPassage and testSetup still describe this run; the
    // first two are cleared further down.
    testReport = {};
    testReport.user = user;
    testReport.startedAt = testStartedAt;
    testReport.material = test->TestMaterial();
    testReport.materialTitle = testSetup.materialTitle;
    testReport.score = score;
    testReport.series = test->Series();
    // Say the line on the screen runs from 100 up to 160: once a key was judged on it the place
    // becomes 160, and with no key judged it stays at 100.
    if (testPassage) {
        // The lines typed through are kept already; a line begun is seen.
        const std::size_t after = testLineBegun ? testPassage->PositionAfterLine() : testPassage->Position();
        if (testLineBegun && testSetup.textId)
            platform.KeepTextPosition(*testSetup.textId, static_cast<std::int64_t>(after));
        TestLeftTextAt(after);
        testPassage = nullptr;
    }
    // Never waited for: a history still locked after the whole test leaves
    // the earlier tests unknown.
    if (testsAwaited.valid() && testsAwaited.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        try {
            testReport.earlier = speed_test::SummariseTests(testsAwaited.get());
        } catch (const std::exception&) {
        }
    }
    source = std::move(sourceBeforeTest);
    trainer.UseSource(*source);
    test.reset();
    testsAwaited = {};
    timeLeft.clear();
    if (options.sound)
        steps.push_back({.kind = Step::Kind::PlaySoundToEnd, .sound = SoundId::Auth});
    steps.push_back({.kind = Step::Kind::ShowTimeLeft, .text = timeLeft});
    steps.push_back({.kind = Step::Kind::ShowTestResult});
    // The test's keys are kept already: the new training records nothing.
    for (const Step& step : StartTraining(EndReason::NewTraining))
        steps.push_back(step);
    return steps;
}

void TrainingSession::TestLeftTextAt(std::size_t position)
{
    // The training before the test was on the same text: it goes on past
    // the passage instead of typing it again and taking the place back.
    if (text && textId && textId == testSetup.textId)
        text->GoOnFrom(position);
}

Steps TrainingSession::TestClock()
{
    Steps steps;
    if (!test)
        return steps;
    const history::Moment now = platform.Now();
    if (test->TimeUp(TestMs(now)))
        return FinishTest(now);
    Text left = speed_test::CountdownText(test->SecondsLeft(TestMs(now)));
    // Compared as text, so calls that come while the same time is shown add no step.
    if (left != timeLeft) {
        timeLeft = std::move(left);
        steps.push_back({.kind = Step::Kind::ShowTimeLeft, .text = timeLeft});
    }
    return steps;
}

// The answer counts from the moment of the call, so it has to be asked for again after each change
// and not kept.
std::optional<std::int64_t> TrainingSession::MsToTestClock()
{
    if (!test || !test->Started())
        return std::nullopt;
    return test->MsToNextChange(TestMs(platform.Now()));
}
