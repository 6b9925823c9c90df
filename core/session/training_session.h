// One training session: the rules, the source of the lines, the training's
// history, the key hints and the weak letters, behind one object. Each event
// of the window (a key, a tick, a start, a level chosen, an option changed,
// the program left) returns, in order, what the window must then show or do,
// with everything it needs to show it; the window never reads the rules.
#pragma once

#include "core/adaptive/letter_weights.h"
#include "core/hints/key_hints.h"
#include "core/history/training_log.h"
#include "core/session/material.h"
#include "core/session/platform.h"
#include "core/texts/text_line_source.h"
#include "core/training/random.h"
#include "core/training/trainer.h"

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

    // The name the trainings are kept and judged under from now on.
    void ChangeUser(const Text& user) { this->user = user; }

    // Everything the window shows of the training as it stands, for a
    // window painted afresh.
    Steps ShowAll() const;

    const SessionOptions& CurrentOptions() const { return options; }
    // The weak letters' weights are still being read from History.db.
    bool AwaitsStorage() const { return weightsAwaited.valid(); }

    // For tests, tools and benchmarks: the rules themselves.
    Trainer& Rules() { return trainer; }
    const Trainer& Rules() const { return trainer; }

private:
    Steps StartTraining(EndReason ending);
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
    Text band;  // the band's caption as last shown

    WordList words;  // Words.txt, read when "Слова" is first ticked
    // The learner's text trained on (the source), when it is one.
    TextLineSource* text = nullptr;
    std::optional<std::int64_t> textId;
    Text textTitle;
    Text message;  // ShowMessage's text
};
