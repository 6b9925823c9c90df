// The state of one training and the rules that judge every keystroke.
//
// The rules are pure: a call changes the training state and returns, in
// order, what must then be done (repaint, sound, pause, highlight ...). The
// rules take their own steps at once (the next line, the end of the
// training) and mark where they fall; every step carries the training as it
// stood at that point, so that whoever carries the steps out shows the
// completed line during the bell's pause and the new one after it, without
// reading the state back.
#pragma once

#include "core/line_source/line_source.h"
#include "core/text/number_format.h"
#include "core/text/text.h"
#include "core/training/sound_id.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>

constexpr char ErrorMarker = '~';
constexpr unsigned char KeyBackspace = 8;
constexpr unsigned char KeyEscape = 27;
// The errors that end a training; also the error gauge's full scale.
constexpr std::int32_t ErrorLimit = 40;

struct TrainingState {
    Text PracticeLine;
    std::int32_t CursorPos = 1;
    std::int32_t ErrorCount = 0;
    std::int32_t TypedCount = 0;
    std::int32_t ElapsedSeconds = 0;
    std::int32_t LinesDone = 0;
    std::int32_t Level = 1;
    bool AwaitingFirstKey = true;
    bool TrainingOver = false;

    // The character the user has to type next, or "" past the end.
    Text CurrentChar() const { return CharAt(PracticeLine, CursorPos); }
};

// The ticks of the menu options and the gauge's limit, read when they matter.
struct Options {
    bool errorCorrection = false;    // N6
    bool frequentSequences = false;  // N12; the lines come from the source, this is what the history keeps
    std::int32_t errorLimit = ErrorLimit;  // CGauge1's MaxValue
    // The weak letters' weights the next lines are drawn by; none for even mixing.
    const LetterWeights* weakLetters = nullptr;
    // The same for the rest of the keyboard, where the lines place it.
    const KeyboardWeights* weakKeys = nullptr;
};

// Why a training ended, as its history keeps it.
enum class EndReason {
    Errors,          // the error limit was reached
    NewTraining,     // "Начать тренировку"
    Level,           // a level chosen in the level dialog
    FrequentSwitch,  // frequent sequences ticked or unticked
    Exit,            // the program was left
    TextEnd,         // the text was typed to its end
    TimeUp,          // a speed test's time ran out
};
// Its name as the history stores it (trainings.end_reason): errors,
// new_training, level, frequent_switch, exit, text_end, time_up.
const char* EndReasonName(EndReason reason);

// The counters of a training that ended, as they stood at its end.
struct TrainingTotals {
    std::int32_t elapsedSeconds = 0;
    std::int32_t typedCount = 0;
    std::int32_t errorCount = 0;
    bool operator==(const TrainingTotals&) const = default;
};

// The training as it stood at one step of an answer.
struct StepState {
    std::int32_t cursorPos = 1;
    std::int32_t typedCount = 0;
    std::int32_t errorCount = 0;
    std::int32_t elapsedSeconds = 0;
    std::int32_t level = 1;
    bool trainingOver = false;
    // The step's line is the one a later NextLine of the same answer
    // replaced (Trainer::ReplacedLine), not the practice line now.
    bool lineReplaced = false;
    unsigned char nextChar = 0;  // CurrentChar(), 0 past the end
    bool operator==(const StepState&) const = default;
};

struct Effect {
    enum class Kind {
        CloseWindow,     // Escape: the program ends
        Repaint,         // synchronous repaint of the main window
        PlaySound,       // in the background, cutting the one still playing
        PlaySoundSync,   // to its end before going on
        Pause,           // a blocking pause of `pauseMs`
        SetTypedLabel,   // Label5 <- TypedCount
        HighlightKey,    // keyboard window <- CurrentChar()
        AddResult,       // record table <- the finished training
        ShowRecords,     // records window, modal
        JudgedKey,       // history <- `expected`, `typed`, `correct`; first of a key's steps
        RecordTraining,  // history <- the training that ended (`reason`, `totals`)
        // Steps the rules took themselves, marked where they fall:
        NextLine,        // promotion (when `promote`) and the next line
        EndTraining,     // TrainingOver <- true
        LineFailed,      // the next line could not be made (Trainer::LineFailure); the rest is dropped
    };
    Kind kind = Kind::Repaint;
    SoundId sound = SoundId::MsgType;
    int pauseMs = 0;
    bool promote = false;
    unsigned char expected = 0;  // a judged key: the character asked for (Backspace on a marker)
    unsigned char typed = 0;     // and the one typed
    bool correct = false;
    EndReason reason = EndReason::NewTraining;
    TrainingTotals totals{};
    StepState shown{};  // filled in by the rules for every step

    bool operator==(const Effect&) const = default;
};
// The steps of one answer, held in place: judging a key allocates nothing.
class Effects {
public:
    static constexpr std::size_t Capacity = 16;

    Effects() = default;
    Effects(std::initializer_list<Effect> effects) { Append(effects); }

    Effect& operator[](std::size_t i) { return items[i]; }
    void Truncate(std::size_t size) { count = std::min(count, size); }

    void Append(std::initializer_list<Effect> effects)
    {
        for (const Effect& effect : effects)
            push_back(effect);
    }
    void push_back(const Effect& effect)
    {
        if (count == Capacity)
            throw std::length_error("too many effects for one key");
        items[count++] = effect;
    }

    const Effect* begin() const { return items.data(); }
    const Effect* end() const { return items.data() + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Effect& operator[](std::size_t i) const { return items[i]; }

private:
    std::array<Effect, Capacity> items{};
    std::size_t count = 0;
};

struct TickResult {
    std::int64_t speed;  // Label3, truncated
    Extended score;      // Label6, through FormatScore
};

class Trainer {
public:
    // The lines come from `source` until UseSource() names another.
    explicit Trainer(LineSource& source) : source(&source) {}

    // The source of the lines from the next one on.
    void UseSource(LineSource& next) { source = &next; }

    // For tests, tools and the benchmarks: the state as it stands now.
    TrainingState& State() { return state; }
    const TrainingState& State() const { return state; }

    // "Начать тренировку": a new training at the current level. The training
    // it ends, if a key was judged in it, is recorded first, for `reason`.
    // Throws AppError when the first line cannot be made.
    Effects N3Click(const Options& options, EndReason reason = EndReason::NewTraining);
    // A level chosen in the level dialog (1..LevelCount): a new training there.
    Effects ChooseLevel(std::int32_t level, const Options& options);

    // The program is left: records the training in progress, if a key was judged in it.
    Effects Leave(EndReason reason = EndReason::Exit);

    // One typed character (Windows-1251 byte or control code).
    // `shiftSideWrong`: the character is the one asked for but typed with the
    // Shift of its own hand while that is not allowed; it counts as a wrong key.
    Effects FormKeyPress(unsigned char key, const Options& options, bool shiftSideWrong = false);

    // One tick of the one-second timer; a value when the labels are written.
    std::optional<TickResult> Timer1Timer();

    // The training as it stands now, as a step would show it.
    StepState Shown() const;

    // The line a step with `shown.lineReplaced` shows: the one the last
    // answer's NextLine replaced. Valid until the next call.
    const Text& ReplacedLine() const { return replacedLine; }
    // Why the LineFailed step of the last answer could not make the line.
    const Text& LineFailure() const { return lineFailure; }

private:
    enum class LineMade { Made, RanOut, Failed };
    // Makes the next line. Failed: the source threw, the error is kept in
    // lineFailure; RanOut: the source has nothing left.
    LineMade MakeLine(bool newLettersDrill, const Options& options);
    // Takes the steps of the rules in order and notes in every step the
    // training as it then stands.
    Effects Settle(Effects planned, const Options& options);
    // What a key asks of the rules, before Settle takes their steps.
    Effects Judge(unsigned char key, const Options& options, bool shiftSideWrong);
    void Promote(const Effect& nextLine);

    Effect RecordTraining(EndReason reason);

    LineSource* source;
    TrainingState state;
    Text replacedLine;
    Text lineFailure;
    bool unrecordedKeys = false;  // a key was judged since the training started or was recorded
};
