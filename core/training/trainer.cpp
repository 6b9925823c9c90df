/*
 * Runs a typing session as a state machine: a key press may change the state and yields a list of
 * effects to be carried out in order. Judge compares the key with the character at the cursor and
 * plans the effects; Settle then walks the plan, makes the next line where one is asked for, cuts
 * or extends the plan if there is none, and stamps the effects with the state to show. N3Click
 * starts a training and Timer1Timer counts its seconds. RecordTraining and unrecordedKeys see to
 * it that the same keys are recorded once.
 */
#include "core/training/trainer.h"

#include "core/text/app_error.h"
#include "core/training/arithmetic.h"
#include "core/training/sound_files.h"

namespace {

using Kind = Effect::Kind;

Effect Do(Kind kind) { return Effect{kind}; }
Effect Sound(SoundId sound) { return Effect{Kind::PlaySound, sound}; }
Effect Pause(int ms) { return Effect{Kind::Pause, SoundId::MsgType, ms}; }
Effect NextLine(bool promote) { return Effect{Kind::NextLine, SoundId::MsgType, 0, promote}; }

Effect Judged(unsigned char expected, unsigned char typed)
{
    Effect effect{Kind::JudgedKey};
    effect.expected = expected;
    effect.typed = typed;
    effect.correct = expected == typed;
    return effect;
}

}  // namespace

static_assert(SoundFiles.size() == SoundCount,
              "data/sounds.list names one file for every SoundId");

const char* EndReasonName(EndReason reason)
{
    switch (reason) {
    case EndReason::Errors: return "errors";
    case EndReason::NewTraining: return "new_training";
    case EndReason::Level: return "level";
    case EndReason::FrequentSwitch: return "frequent_switch";
    case EndReason::Exit: return "exit";
    case EndReason::TextEnd: return "text_end";
    case EndReason::TimeUp: return "time_up";
    }
    return "";
}

const char* SoundFileName(SoundId sound)
{
    const auto index = static_cast<std::size_t>(sound);
    return index < SoundFiles.size() ? SoundFiles[index] : "";
}

Trainer::LineMade Trainer::MakeLine(bool newLettersDrill, const Options& options)
{
    state.CursorPos = 1;
    std::optional<Text> line;
    // Only AppError is handled; other exceptions, such as std::invalid_argument for weights that
    // are too large, pass to the caller with the cursor already back at 1.
    try {
        line = source->NextLine(LineRequest{state.Level, newLettersDrill, options.weakLetters, options.weakKeys});
    } catch (const AppError& error) {
        // The line typed to its end stays, the cursor home.
        lineFailure = error.Message();
        return LineMade::Failed;
    }
    if (!line) {
        // The last line stays typed through: no key is asked for any more.
        state.CursorPos = static_cast<std::int32_t>(state.PracticeLine.size()) + 1;
        return LineMade::RanOut;
    }
    // The line just typed is kept: effects planned before NextLine still belong to it.
    replacedLine.swap(state.PracticeLine);
    state.PracticeLine = std::move(*line);
    return LineMade::Made;
}

StepState Trainer::Shown() const
{
    StepState shown;
    shown.cursorPos = state.CursorPos;
    shown.typedCount = state.TypedCount;
    shown.errorCount = state.ErrorCount;
    shown.elapsedSeconds = state.ElapsedSeconds;
    shown.level = state.Level;
    shown.trainingOver = state.TrainingOver;
    const Text next = state.CurrentChar();
    shown.nextChar = next.empty() ? 0 : static_cast<unsigned char>(next[0]);
    return shown;
}

void Trainer::Promote(const Effect& nextLine)
{
    if (!nextLine.promote || !source->RaisesLevel())
        return;
    // LinesDone runs from 0 to 4, so the fifth line typed through raises the level. On the last
    // level it only starts again at 0.
    if (state.LinesDone < 4) {
        ++state.LinesDone;
    } else {
        if (state.Level != LevelCount)
            ++state.Level;
        state.LinesDone = 0;
    }
}

Effects Trainer::Settle(Effects planned, const Options& options)
{
    for (std::size_t i = 0; i < planned.size(); ++i) {
        Effect& effect = planned[i];
        if (effect.kind == Kind::EndTraining) {
            state.TrainingOver = true;
        } else if (effect.kind == Kind::NextLine) {
            // Promoted first, so that the line is made for the new level; a LinesDone back at 0
            // asks for the drill of its letters.
            Promote(effect);
            source->LineTyped();
            const LineMade made = MakeLine(state.LinesDone == 0, options);
            if (made == LineMade::Failed) {
                effect.kind = Kind::LineFailed;
                effect.shown = Shown();
                // What was planned to follow the new line is dropped, as there is none.
                planned.Truncate(i + 1);
                break;
            }
            if (made == LineMade::RanOut) {
                // The material's end ends the training, as the error limit
                // does, but with no place in the records.
                state.TrainingOver = true;
                effect.shown = Shown();
                // The rest of the plan gives way to the closing effects; the loop reads size()
                // anew each round, so they are settled as well.
                planned.Truncate(i + 1);
                planned.Append({Effect{Kind::PlaySoundSync, SoundId::Auth}, Do(Kind::EndTraining),
                                RecordTraining(EndReason::TextEnd), Do(Kind::Repaint), Do(Kind::HighlightKey)});
                continue;
            }
            else
                for (std::size_t before = 0; before < i; ++before)
                    planned[before].shown.lineReplaced = true;
        }
        effect.shown = Shown();
    }
    return planned;
}

Effect Trainer::RecordTraining(EndReason reason)
{
    // Leave finds nothing more to record after this, until another key is judged.
    unrecordedKeys = false;
    Effect effect{Kind::RecordTraining};
    effect.reason = reason;
    effect.totals = {state.ElapsedSeconds, state.TypedCount, state.ErrorCount};
    return effect;
}

Effects Trainer::Leave(EndReason reason)
{
    if (!unrecordedKeys)
        return {};
    return {RecordTraining(reason)};
}

Effects Trainer::N3Click(const Options& options, EndReason reason)
{
    // Must come before the counts are cleared: the record holds the totals of the training that
    // ends.
    Effects effects = Leave(reason);
    state.TypedCount = 0;
    state.ElapsedSeconds = 0;
    const LineMade made = MakeLine(true, options);
    if (made == LineMade::Failed)
        throw AppError(lineFailure);
    state.AwaitingFirstKey = true;
    state.ErrorCount = 0;
    state.LinesDone = 0;
    // A source with no line to give starts the training already over, and keys other than Escape
    // do nothing.
    state.TrainingOver = made == LineMade::RanOut;
    effects.Append({Do(Kind::SetTypedLabel), Do(Kind::HighlightKey), Do(Kind::Repaint)});
    return Settle(effects, options);
}

Effects Trainer::ChooseLevel(std::int32_t level, const Options& options)
{
    state.Level = level;
    return N3Click(options, EndReason::Level);
}

Effects Trainer::FormKeyPress(unsigned char key, const Options& options, bool shiftSideWrong)
{
    return Settle(Judge(key, options, shiftSideWrong), options);
}

Effects Trainer::Judge(unsigned char key, const Options& options, bool shiftSideWrong)
{
    // Tested before the end of training, so that Escape still closes the window then.
    if (key == KeyEscape)
        return {Do(Kind::CloseWindow)};
    if (state.TrainingOver)
        return {};
    const auto length = static_cast<std::int32_t>(state.PracticeLine.size());
    // CursorPos counts from 1, so length + 1 means the line is typed through.
    if (state.CursorPos > length)
        return {};

    Effects effects;
    const char expected = state.PracticeLine[static_cast<std::size_t>(state.CursorPos - 1)];

    if (expected == ErrorMarker) {
        // While a marker stands, only Backspace counts.
        if (key != KeyBackspace)
            return {};
        state.PracticeLine.erase(static_cast<std::size_t>(state.CursorPos - 1), 1);
        effects = {Judged(KeyBackspace, KeyBackspace), Sound(SoundId::MsgBack), Do(Kind::Repaint)};
        if (state.CursorPos > static_cast<std::int32_t>(state.PracticeLine.size()))
            effects.Append({Sound(SoundId::MsgBell), Pause(100), NextLine(false), Do(Kind::Repaint)});
    } else if (static_cast<char>(key) == expected && !shiftSideWrong) {
        ++state.CursorPos;
        ++state.TypedCount;
        effects = {Judged(key, key), Sound(SoundId::MsgType), Do(Kind::SetTypedLabel), Do(Kind::Repaint)};
        if (state.CursorPos > length)
            effects.Append({Sound(SoundId::MsgBell), Pause(100), NextLine(true), Do(Kind::Repaint)});
        // Comes after NextLine, so that the key shown is the first of the new line.
        effects.push_back(Do(Kind::HighlightKey));
    } else {
        ++state.ErrorCount;
        // The marker takes the cursor's place and pushes the expected character on: "дом" with the
        // cursor at 2 becomes д, marker, ом until Backspace. Without correction the same character
        // is simply awaited again.
        if (options.errorCorrection)
            state.PracticeLine.insert(static_cast<std::size_t>(state.CursorPos - 1), 1, ErrorMarker);
        Effect judged = Judged(static_cast<unsigned char>(expected), key);
        judged.correct = false;  // the right character with the wrong Shift too
        effects = {judged, Do(Kind::Repaint), Sound(SoundId::Message)};
        if (state.ErrorCount >= options.errorLimit) {
            // Recorded before AddResult, which may fail and leave the rest undone.
            effects.Append({Effect{Kind::PlaySoundSync, SoundId::Auth}, Do(Kind::EndTraining),
                            RecordTraining(EndReason::Errors), Do(Kind::Repaint), Do(Kind::AddResult),
                            Pause(3000), Do(Kind::ShowRecords)});
            state.AwaitingFirstKey = false;
            // Returns before unrecordedKeys is set: this key is already in the record, and setting
            // it would make N3Click record the training twice.
            return effects;
        }
    }
    unrecordedKeys = true;
    state.AwaitingFirstKey = false;
    return effects;
}

std::optional<TickResult> Trainer::Timer1Timer()
{
    // The clock waits for the first judged key and stops with the training.
    if (state.AwaitingFirstKey || state.TrainingOver)
        return std::nullopt;
    std::optional<TickResult> result;
    // The first tick has no seconds to divide by and gives nothing. The second divides by 1: 5
    // characters typed give a speed of 300 and a score of 1500.
    if (state.ElapsedSeconds != 0)
        result = TickResult{Truncate(SpeedValue(state.TypedCount, state.ElapsedSeconds)),
                            ScoreValue(state.TypedCount, state.ElapsedSeconds)};
    ++state.ElapsedSeconds;
    return result;
}
