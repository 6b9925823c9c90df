// The state of one training and the rules that judge every keystroke.
//
// The rules are pure: a call changes the training state and returns, in
// order, what the window must then do (repaint, sound, pause, highlight ...).
// Two of those steps belong to the rules themselves and must wait for the
// steps before them (the next line comes only after the bell and its pause;
// the training is over only once the end sound has played): the window hands
// them back through Carry().
#pragma once

#include "core/text/number_format.h"
#include "core/text/text.h"
#include "core/training/line_generator.h"
#include "core/training/sound_id.h"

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
    bool frequentSequences = false;  // N12
    std::int32_t errorLimit = ErrorLimit;  // CGauge1's MaxValue
};

// Why a training ended, as its history keeps it.
enum class EndReason {
    Errors,          // the error limit was reached
    NewTraining,     // "Начать тренировку"
    Level,           // a level chosen in the level dialog
    FrequentSwitch,  // frequent sequences ticked or unticked
    Exit,            // the program was left
};
// Its name as the history stores it (trainings.end_reason): errors,
// new_training, level, frequent_switch, exit.
const char* EndReasonName(EndReason reason);

// The counters of a training that ended, as they stood at its end.
struct TrainingTotals {
    std::int32_t elapsedSeconds = 0;
    std::int32_t typedCount = 0;
    std::int32_t errorCount = 0;
    bool operator==(const TrainingTotals&) const = default;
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
        // Steps of the rules, handed back through Trainer::Carry():
        NextLine,        // promotion (when `promote`) and the next line
        EndTraining,     // TrainingOver <- true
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

    bool operator==(const Effect&) const = default;
    bool IsCarriedByTrainer() const { return kind == Kind::NextLine || kind == Kind::EndTraining; }
};
// The steps of one answer, held in place: judging a key allocates nothing.
class Effects {
public:
    static constexpr std::size_t kCapacity = 12;

    Effects() = default;
    Effects(std::initializer_list<Effect> effects) { Append(effects); }

    void Append(std::initializer_list<Effect> effects)
    {
        for (const Effect& effect : effects)
            push_back(effect);
    }
    void push_back(const Effect& effect)
    {
        if (count == kCapacity)
            throw std::length_error("too many effects for one key");
        items[count++] = effect;
    }

    const Effect* begin() const { return items.data(); }
    const Effect* end() const { return items.data() + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Effect& operator[](std::size_t i) const { return items[i]; }

private:
    std::array<Effect, kCapacity> items{};
    std::size_t count = 0;
};

struct TickResult {
    std::int64_t speed;  // Label3, truncated
    Extended score;      // Label6, through FormatScore
};

class Trainer {
public:
    explicit Trainer(LineGenerator& generator) : generator(generator) {}

    TrainingState& State() { return state; }
    const TrainingState& State() const { return state; }

    // "Начать тренировку": a new training at the current level. The training
    // it ends, if a key was judged in it, is recorded first, for `reason`.
    Effects N3Click(const Options& options, EndReason reason = EndReason::NewTraining);

    // The program is left: records the training in progress, if a key was judged in it.
    Effects Leave(EndReason reason = EndReason::Exit);

    // One typed character (Windows-1251 byte or control code).
    Effects FormKeyPress(unsigned char key, const Options& options);

    // Carries out a NextLine or EndTraining step when its turn comes.
    void Carry(const Effect& effect, const Options& options);

    // One tick of the one-second timer; a value when the labels are written.
    std::optional<TickResult> Timer1Timer();

private:
    void MakeLine(bool newLettersDrill, const Options& options);

    Effect RecordTraining(EndReason reason);

    LineGenerator& generator;
    TrainingState state;
    bool unrecordedKeys = false;  // a key was judged since the training started or was recorded
};
