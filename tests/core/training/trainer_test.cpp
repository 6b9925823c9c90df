/*
 * Feeds keys, clock ticks and start or leave commands to a Trainer and checks the ordered effects
 * it returns, which Trace turns into one line of text, and the state it is left in. Place writes a
 * line and cursor straight into that state, and Show reads them back in the same bracket notation.
 * The fixture runs on seeded lines from a generator; the tests with ListSource use scripted lines,
 * which lets them reach the end of the material and a failing source. Between them stand checks of
 * the speed and score figures.
 */
#include "core/text/app_error.h"
#include "core/training/arithmetic.h"
#include "core/training/letters_source.h"
#include "core/training/trainer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

const char* SoundName(SoundId sound)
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

std::string KeyName(unsigned char key)
{
    switch (key) {
    case KeyBackspace: return "BS";
    case '\t': return "Tab";
    case '\r': return "Enter";
    default: return cp1251::ToUtf8(std::string(1, static_cast<char>(key)));
    }
}

// Writes a line with its cursor as the rows below read: "аб[в]г" has the
// cursor on в, "абв[]" past the end.
std::string Show(const TrainingState& state)
{
    std::string out;
    const Text& line = state.PracticeLine;
    // Runs one past the last character so that a cursor behind the line still gets its brackets;
    // the inner check keeps CharAt within the line.
    for (int i = 1; i <= static_cast<int>(line.size()) + 1; ++i) {
        const bool current = i == state.CursorPos;
        if (current)
            out += '[';
        if (i <= static_cast<int>(line.size()))
            out += cp1251::ToUtf8(CharAt(line, i));
        if (current)
            out += ']';
    }
    return out;
}

// Undoes Show: drops the brackets and puts the cursor where they stood. It needs a '[' with a ']'
// after it, as neither search is checked. Counters and flags stay as they were.
void Place(TrainingState& state, const std::string& shown)
{
    const auto open = shown.find('[');
    const auto close = shown.find(']');
    state.PracticeLine = cp1251::FromUtf8(shown.substr(0, open) + shown.substr(open + 1, close - open - 1) +
                                          shown.substr(close + 1));
    // The brackets were found at UTF-8 byte offsets, but the cursor counts cp1251 characters from
    // 1. In "аб[в]г" the bracket is at byte 4; the text before it converts to 2 characters, so the
    // cursor becomes 3.
    state.CursorPos = static_cast<int>(cp1251::FromUtf8(shown.substr(0, open)).size()) + 1;
}

// Writes down the steps of an answer, each with the training as it stood then.
std::string Trace(const Effects& effects)
{
    std::string trace;
    for (const Effect& effect : effects) {
        std::string step;
        switch (effect.kind) {
        case Effect::Kind::CloseWindow: step = "Close"; break;
        case Effect::Kind::Repaint: step = effect.shown.trainingOver ? "Repaint(over)" : "Repaint"; break;
        case Effect::Kind::PlaySound: step = std::string("Sound ") + SoundName(effect.sound); break;
        case Effect::Kind::PlaySoundSync: step = std::string("SoundToEnd ") + SoundName(effect.sound); break;
        case Effect::Kind::Pause: step = "Pause " + std::to_string(effect.pauseMs); break;
        case Effect::Kind::SetTypedLabel: step = "Label5 " + std::to_string(effect.shown.typedCount); break;
        case Effect::Kind::HighlightKey:
            // A zero nextChar means there is no key to light and leaves "Highlight " with nothing
            // after the space; an expected string below relies on that.
            step = "Highlight " + cp1251::ToUtf8(effect.shown.nextChar ? Text(1, char(effect.shown.nextChar)) : Text());
            break;
        case Effect::Kind::AddResult: step = "AddResult"; break;
        case Effect::Kind::ShowRecords: step = "Records"; break;
        case Effect::Kind::NextLine: step = effect.promote ? "NextLine+" : "NextLine"; break;
        case Effect::Kind::EndTraining: step = "EndTraining"; break;
        case Effect::Kind::LineFailed: step = "LineFailed"; break;
        case Effect::Kind::JudgedKey:
            step = "Judged " + KeyName(effect.expected) + " as " + KeyName(effect.typed) + (effect.correct ? "" : " wrong");
            break;
        case Effect::Kind::RecordTraining:
            step = std::string("Record ") + EndReasonName(effect.reason) + " " + std::to_string(effect.totals.elapsedSeconds) +
                   "s " + std::to_string(effect.totals.typedCount) + "/" + std::to_string(effect.totals.errorCount);
            break;
        }
        trace += (trace.empty() ? "" : ", ") + step;
    }
    return trace;
}

// Begins each test with a training already started and waiting for its first key. Seeding comes
// before that start, so the first line is the same in each run.
class TrainerTest : public ::testing::Test {
protected:
    TrainerTest() : generator(random, {W("ст")}), letters(generator, LettersSource::Lines::Letters), trainer(letters)
    {
        random.SeedRandom(1);
        Trace(trainer.N3Click(options));
    }

    std::string Press(unsigned char key) { return Trace(trainer.FormKeyPress(key, options)); }
    std::string Press(const char* utf8) { return Press(static_cast<unsigned char>(W(utf8).at(0))); }
    // Gives write access, so tests can set counters or a level directly. This bypasses judging: a
    // training altered this way still counts as having no judged key.
    TrainingState& S() { return trainer.State(); }

    // Types the whole current line without a mistake.
    void TypeLine()
    {
        // Taken before the loop, since the last key swaps in the next line. The cursor must be at
        // the start and the line free of markers; afterwards PracticeLine is already the new line.
        const auto length = S().PracticeLine.size();
        for (std::size_t i = 0; i < length; ++i)
            Press(static_cast<unsigned char>(S().CurrentChar().at(0)));
    }

    // Members are built in this order, and the next three are each made from the one before:
    // generator from random, letters from generator, trainer from letters. Reordering them would
    // hand a constructor an object not yet built.
    Random random;
    LineGenerator generator;
    LettersSource letters;
    Trainer trainer;
    Options options;
};

struct KeyCase {
    const char* before;
    bool errorCorrection;
    std::string key;  // UTF-8, or a control code
    const char* after;
    int errors;
    int typed;
    const char* effects;
};

// The ~ is the marker. It is inserted, so the line grows by one while the cursor number stays:
// "аб[в]г" has 4 characters with the cursor at 3, "аб[~]вг" has 5 with the cursor still at 3.
// Backspace takes it out even in the row with correction off.
const KeyCase KeyCases[] = {
    // correct keys advance and light the next key
    {"аб[в]г", false, "в", "абв[г]", 0, 1, "Judged в as в, Sound MsgType, Label5 1, Repaint, Highlight г"},
    {"[ ]а", false, " ", " [а]", 0, 1, "Judged   as  , Sound MsgType, Label5 1, Repaint, Highlight а"},
    // wrong keys count, and with correction on plant the marker before the expected letter
    {"аб[в]г", false, "д", "аб[в]г", 1, 0, "Judged в as д wrong, Repaint, Sound Message"},
    {"аб[в]г", true, "д", "аб[~]вг", 1, 0, "Judged в as д wrong, Repaint, Sound Message"},
    {"аб[в]г", false, "В", "аб[в]г", 1, 0, "Judged в as В wrong, Repaint, Sound Message"},
    {"аб[в]г", false, "v", "аб[в]г", 1, 0, "Judged в as v wrong, Repaint, Sound Message"},
    {"[ ]а", false, "\t", "[ ]а", 1, 0, "Judged   as Tab wrong, Repaint, Sound Message"},
    {"[ ]а", false, "\r", "[ ]а", 1, 0, "Judged   as Enter wrong, Repaint, Sound Message"},
    {"аб[в]г", true, "\b", "аб[~]вг", 1, 0, "Judged в as BS wrong, Repaint, Sound Message"},
    // on a marker only Backspace counts, and it touches no counter
    {"аб[~]вг", true, "д", "аб[~]вг", 0, 0, ""},
    {"аб[~]вг", true, "в", "аб[~]вг", 0, 0, ""},
    {"аб[~]вг", false, "\b", "аб[в]г", 0, 0, "Judged BS as BS, Sound MsgBack, Repaint"},
    // Escape closes whatever the line holds
    {"аб[~]вг", true, "\x1b", "аб[~]вг", 0, 0, "Close"},
    {"аб[в]г", false, "\x1b", "аб[в]г", 0, 0, "Close"},
};

TEST_F(TrainerTest, JudgesEachKeyByTheCharacterUnderTheCursor)
{
    for (const KeyCase& row : KeyCases) {
        SCOPED_TRACE(std::string(row.before) + " key " + row.key);
        // The rows share one trainer, so counters, line and option are set anew for each;
        // otherwise errors would add up from row to row.
        S().ErrorCount = 0;
        S().TypedCount = 0;
        Place(S(), row.before);
        options.errorCorrection = row.errorCorrection;
        const Text key = cp1251::FromUtf8(row.key);
        EXPECT_EQ(Press(static_cast<unsigned char>(key.at(0))), row.effects);
        EXPECT_EQ(Show(S()), row.after);
        EXPECT_EQ(S().ErrorCount, row.errors);
        EXPECT_EQ(S().TypedCount, row.typed);
    }
}

TEST_F(TrainerTest, StartsWaitingAndTheFirstJudgedKeyStartsTheClock)
{
    EXPECT_EQ(S().PracticeLine.size(), 32u);
    EXPECT_EQ(S().CursorPos, 1);
    EXPECT_TRUE(S().AwaitingFirstKey);
    // An ignored key and Escape are not judged and so must not start the clock. Backspace on the
    // marker is judged, though it touches no counter, and does start it.
    Place(S(), "аб[~]вг");
    Press("д");  // ignored on the marker
    Press(KeyEscape);
    EXPECT_TRUE(S().AwaitingFirstKey);
    EXPECT_FALSE(trainer.Timer1Timer());
    Press(KeyBackspace);
    EXPECT_FALSE(S().AwaitingFirstKey);
}

TEST_F(TrainerTest, CompletingALineRingsPausesAndBringsTheNext)
{
    Place(S(), "абв[г]");
    // Kept in a variable because the expected text names the first letter of the new line: as two
    // arguments of one comparison, that letter could be read before the key replaced the line.
    const std::string trace = Press("г");
    EXPECT_EQ(trace, "Judged г as г, Sound MsgType, Label5 1, Repaint, Sound MsgBell, Pause 100, NextLine+, Repaint, Highlight "
                         + cp1251::ToUtf8(CharAt(S().PracticeLine, 1)));
    EXPECT_EQ(S().PracticeLine.size(), 32u);
    EXPECT_EQ(S().CursorPos, 1);
    EXPECT_EQ(S().LinesDone, 1);
}

TEST_F(TrainerTest, ErasingAMarkerAtTheEndBringsTheNextLineWithoutCredit)
{
    // Erasing the marker leaves "абв" with the cursor at 4, past its end, so the line finishes
    // without a correct last key: NextLine has no plus and LinesDone stays at 2.
    Place(S(), "абв[~]");
    S().LinesDone = 2;
    EXPECT_EQ(Press(KeyBackspace), "Judged BS as BS, Sound MsgBack, Repaint, Sound MsgBell, Pause 100, NextLine, Repaint");
    EXPECT_EQ(S().LinesDone, 2);
    EXPECT_EQ(S().PracticeLine.size(), 32u);
}

TEST_F(TrainerTest, TheFortiethErrorEndsTheTrainingAfterTheEndSound)
{
    options.errorCorrection = true;
    Place(S(), "аб[в]г");
    // One below the default limit, so the next wrong key is the fortieth. The record still says
    // 120 typed, as a wrong key adds only to the errors.
    S().ErrorCount = 39;
    S().TypedCount = 120;
    S().ElapsedSeconds = 61;
    EXPECT_EQ(Press("д"), "Judged в as д wrong, Repaint, Sound Message, SoundToEnd Auth, EndTraining, "
                          "Record errors 61s 120/40, Repaint(over), AddResult, Pause 3000, Records");
    EXPECT_TRUE(S().TrainingOver);
    EXPECT_EQ(Show(S()), "аб[~]вг");
    // Over: keys are ignored, the clock stands, Escape still closes.
    EXPECT_EQ(Press(KeyBackspace), "");
    EXPECT_EQ(Press("д"), "");
    EXPECT_EQ(S().ErrorCount, 40);
    EXPECT_FALSE(trainer.Timer1Timer());
    EXPECT_EQ(Press(KeyEscape), "Close");
    // Recorded once: neither leaving nor the next training records it again.
    EXPECT_EQ(Trace(trainer.Leave()), "");
    EXPECT_EQ(Trace(trainer.N3Click(options)).find("Record"), std::string::npos);
}

// A training is recorded when it ends, for the reason it ended, with its
// counters as they stood; one in which no key was judged is not.
TEST_F(TrainerTest, ATrainingIsRecordedOnceWhenItEndsIfAKeyWasJudgedInIt)
{
    // The reason passed to a start tells how the running training ended, not why the new one
    // begins.
    const auto start = [&](EndReason reason) { return Trace(trainer.N3Click(options, reason)); };
    EXPECT_EQ(start(EndReason::NewTraining).find("Record"), std::string::npos) << "nothing judged yet";
    Press("ъ");
    Press(KeyEscape);  // not judged
    // Recording must come before the reset: 0/1 belongs to the old training, "Label5 0" to the new
    // one. The ъ is certain to be wrong, as a level 1 line holds only а, о and spaces.
    EXPECT_TRUE(start(EndReason::Level).starts_with("Record level 0s 0/1, Label5 0"));

    Place(S(), "аб[~]вг");
    Press("д");  // ignored on the marker
    EXPECT_EQ(start(EndReason::FrequentSwitch).find("Record"), std::string::npos) << "an ignored key is not judged";

    Place(S(), "[а]б");
    Press("а");
    trainer.Timer1Timer();
    trainer.Timer1Timer();
    EXPECT_EQ(Trace(trainer.Leave(EndReason::Exit)), "Record exit 2s 1/0");
    EXPECT_EQ(Trace(trainer.Leave(EndReason::Exit)), "");
    // Leave records but resets nothing. The next judged key makes the training recordable again
    // with its totals from the beginning: 2/0 counts both а and б, and the two ticks remain.
    Press("б");
    EXPECT_TRUE(start(EndReason::NewTraining).starts_with("Record new_training 2s 2/0, "));
}

TEST_F(TrainerTest, ALowerErrorLimitIsReadAtEachWrongKey)
{
    // The second ъ counts only because correction is off by default; with it on, the first would
    // plant a marker and the second would be ignored there.
    options.errorLimit = 2;
    Press("ъ");
    EXPECT_FALSE(S().TrainingOver);
    Press("ъ");
    EXPECT_TRUE(S().TrainingOver);
}

TEST_F(TrainerTest, FiveLinesAtALevelPromoteAndTheNextLineIsADrill)
{
    for (int line = 1; line <= 4; ++line) {
        TypeLine();
        EXPECT_EQ(S().LinesDone, line);
        EXPECT_EQ(S().Level, 1);
    }
    TypeLine();
    EXPECT_EQ(S().Level, 2);
    EXPECT_EQ(S().LinesDone, 0);
    EXPECT_EQ(S().PracticeLine.find_first_not_of(W(" вл")), Text::npos)
        << "the first line of a level drills its new letters: " << cp1251::ToUtf8(S().PracticeLine);
    TypeLine();
    EXPECT_NE(S().PracticeLine.find_first_not_of(W(" вл")), Text::npos)
        << "then the lines mix all letters so far";
}

TEST_F(TrainerTest, LevelSixteenStaysAndDrillsEveryFifthLine)
{
    S().Level = 16;
    Trace(trainer.N3Click(options));
    for (int line = 1; line <= 10; ++line) {
        TypeLine();
        EXPECT_EQ(S().Level, 16);
        const bool drill = S().PracticeLine.find_first_not_of(W(" эъ")) == Text::npos;
        EXPECT_EQ(drill, line % 5 == 0) << "line " << line + 1 << ": " << cp1251::ToUtf8(S().PracticeLine);
    }
}

TEST_F(TrainerTest, ANewTrainingResetsCountersButKeepsTheLevel)
{
    // These values are written by hand and no key was judged, so the trace below has no Record
    // although the counters are not zero. Level 7 takes the first 15 characters of the teaching
    // order, the last two being е and н.
    S().Level = 7;
    S().ErrorCount = 12;
    S().TypedCount = 80;
    S().ElapsedSeconds = 30;
    S().LinesDone = 3;
    S().TrainingOver = true;
    const std::string trace = Trace(trainer.N3Click(options));
    EXPECT_EQ(trace, "Label5 0, Highlight " + cp1251::ToUtf8(CharAt(S().PracticeLine, 1)) + ", Repaint");
    EXPECT_EQ(S().Level, 7);
    EXPECT_EQ(S().ErrorCount + S().TypedCount + S().ElapsedSeconds + S().LinesDone, 0);
    EXPECT_FALSE(S().TrainingOver);
    EXPECT_TRUE(S().AwaitingFirstKey);
    EXPECT_EQ(S().PracticeLine.find_first_not_of(W(" ен")), Text::npos) << "the first line is a drill";
}

TEST_F(TrainerTest, FrequentSequencesGiveTheLines)
{
    LettersSource frequent(generator, LettersSource::Lines::FrequentSequences);
    trainer.UseSource(frequent);
    Trace(trainer.N3Click(options));
    EXPECT_EQ(S().PracticeLine, W("ст ст ст ст ст ст ст ст ст ст   "));
}

TEST_F(TrainerTest, TheClockCountsFromTheFirstKeyAndWritesFromTheSecondTick)
{
    Press(static_cast<unsigned char>(S().CurrentChar().at(0)));
    EXPECT_FALSE(trainer.Timer1Timer()) << "the first tick only starts the count";
    EXPECT_EQ(S().ElapsedSeconds, 1);
    S().TypedCount = 45;
    S().ElapsedSeconds = 10;
    // The tick works out its figures from the 10 seconds before it and only then counts to 11: 45
    // * 60 / 10 = 270, and 270 * 45 = 12150. Counting first would give a speed of 245.
    const auto tick = trainer.Timer1Timer();
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->speed, 270);
    EXPECT_EQ(FormatScore(tick->score), "12 150");
    EXPECT_EQ(S().ElapsedSeconds, 11);
}

struct ArithmeticCase {
    int typed;
    int elapsed;
    std::int64_t speed;
    std::int64_t recordScore;
    const char* scoreLabel;
};

TEST(Arithmetic, ShowsTheExtendedFormatInTheLastDigit)
{
    // Speed is typed * 60 / elapsed and score is speed * typed, but a result can fall just short
    // of a whole number. 10 in 3 should score 2000, yet truncation gives 1999 while the label
    // rounds to "2 000". 3 in 8 gives 22.5 and 67.5, cut to 22 and 67 but shown as " 68", leading
    // space included.
    const ArithmeticCase cases[] = {
        {10, 3, 200, 1999, "2 000"},
        {25, 3, 499, 12500, "12 500"},
        {21, 5, 251, 5292, "5 292"},
        {3, 8, 22, 67, " 68"},
        {45, 10, 270, 12150, "12 150"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.typed) + " in " + std::to_string(row.elapsed));
        EXPECT_EQ(Truncate(SpeedValue(row.typed, row.elapsed)), row.speed);
        EXPECT_EQ(Truncate(ScoreValue(row.typed, row.elapsed)), row.recordScore);
        EXPECT_EQ(FormatScore(ScoreValue(row.typed, row.elapsed)), row.scoreLabel);
    }
}

}  // namespace

namespace {

// Hands out the lines it was given, then nothing; or throws when told to.
class ListSource final : public LineSource {
public:
    explicit ListSource(std::vector<Text> lines) : lines(std::move(lines)) {}
    // Notes the request before anything can fail, so refused requests are seen too. The failing
    // flag is checked ahead of the end of the list, and a spent list gives nullopt on each further
    // call.
    std::optional<Text> NextLine(const LineRequest& request) override
    {
        requests.push_back(request);
        if (failing)
            throw AppError("List index out of bounds (0)");
        if (next == lines.size())
            return std::nullopt;
        return lines[next++];
    }
    void LineTyped() override { ++typed; }

    std::vector<Text> lines;
    std::size_t next = 0;
    std::vector<LineRequest> requests;
    int typed = 0;
    bool failing = false;
};

}  // namespace

TEST(TrainerWithASource, AsksForEachLineAndEndsTheTrainingWhenTheMaterialRunsOut)
{
    ListSource source({W("аб"), W("в")});
    Trainer trainer(source);
    const Options options;
    Trace(trainer.ChooseLevel(3, options));
    ASSERT_EQ(source.requests.size(), 1u);
    EXPECT_EQ(source.requests[0].level, 3);
    EXPECT_TRUE(source.requests[0].newLettersDrill);
    trainer.FormKeyPress(static_cast<unsigned char>(W("а")[0]), options);
    EXPECT_EQ(Trace(trainer.FormKeyPress(static_cast<unsigned char>(W("б")[0]), options)),
              "Judged б as б, Sound MsgType, Label5 2, Repaint, Sound MsgBell, Pause 100, NextLine+, Repaint, Highlight в");
    EXPECT_EQ(source.typed, 1);
    EXPECT_FALSE(source.requests[1].newLettersDrill);
    // The source has no third line, so the end of the training follows NextLine+ in the same
    // answer. Unlike an end by errors, it brings no AddResult, Pause 3000 or Records. The 3 typed
    // characters are counted over both lines.
    EXPECT_EQ(Trace(trainer.FormKeyPress(static_cast<unsigned char>(W("в")[0]), options)),
              "Judged в as в, Sound MsgType, Label5 3, Repaint, Sound MsgBell, Pause 100, NextLine+, SoundToEnd Auth, "
              "EndTraining, Record text_end 0s 3/0, Repaint(over), Highlight ");
    EXPECT_TRUE(trainer.State().TrainingOver);
    EXPECT_EQ(Trace(trainer.Leave()), "") << "kept at its end already";
}

TEST(TrainerWithASource, ALineThatCannotBeMadeStopsTheStepsThereAndLeavesTheCursorHome)
{
    ListSource source({W("аб")});
    Trainer trainer(source);
    Options options;
    trainer.N3Click(options);
    trainer.FormKeyPress(static_cast<unsigned char>(W("а")[0]), options);
    // Set after the start, so only the request for the second line throws. The trainer turns that
    // into a last step, LineFailed, and keeps the message for LineFailure; an exception leaving
    // the call would lose the steps before it.
    source.failing = true;
    const Effects effects = trainer.FormKeyPress(static_cast<unsigned char>(W("б")[0]), options);
    EXPECT_EQ(Trace(effects), "Judged б as б, Sound MsgType, Label5 2, Repaint, Sound MsgBell, Pause 100, LineFailed");
    EXPECT_EQ(trainer.LineFailure(), "List index out of bounds (0)");
    EXPECT_EQ(trainer.State().PracticeLine, W("аб"));
    EXPECT_EQ(trainer.State().CursorPos, 1);
    EXPECT_THROW(trainer.N3Click(options), AppError) << "a start without a first line fails as a whole";
}

// The steps before a new line show the line that was typed through.
TEST(TrainerWithASource, StepsBeforeTheNextLineShowTheLineItReplaced)
{
    ListSource source({W("а"), W("бв")});
    Trainer trainer(source);
    const Options options;
    trainer.N3Click(options);
    const Effects effects = trainer.FormKeyPress(static_cast<unsigned char>(W("а")[0]), options);
    std::vector<std::pair<bool, int>> repaints;  // replaced line, cursor
    for (const Effect& effect : effects)
        if (effect.kind == Effect::Kind::Repaint)
            repaints.push_back({effect.shown.lineReplaced, effect.shown.cursorPos});
    // By the time the effects are handed over, the state has moved on to "бв", so a step cannot
    // take its line from State. The flag ties the first repaint to ReplacedLine, with the cursor
    // at 2, past the single а; the second shows the new line from 1.
    EXPECT_EQ(repaints, (std::vector<std::pair<bool, int>>{{true, 2}, {false, 1}}));
    EXPECT_EQ(trainer.ReplacedLine(), W("а"));
    EXPECT_EQ(trainer.State().PracticeLine, W("бв"));
}
