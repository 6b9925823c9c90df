// Drives the training rules with arbitrary keystrokes, menu switches, timer
// ticks and level changes, and checks after every step what must hold
// whatever the user types.
//
// Input: byte 0 holds flags (bit 0: the bytes up to the next NUL are the
// content of Default.txt; otherwise a fixed list of short sequences is used),
// bytes 1..4 the seed; the rest is a stream of operations:
//   0xF0 error correction on/off     0xF1 frequent sequences on/off, new training
//   0xF2 new training                0xF3 timer tick
//   0xF4 L  level L % 16 + 1, new training (the level dialog's OK)
//   0xF5 N  the expected character N times over
//   any other byte: that key.
#include "core/text/app_error.h"
#include "core/training/letters_source.h"
#include "core/training/trainer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, const TrainingState& s)
{
    std::fprintf(stderr, "invariant broken: %s (line %zu chars, cursor %d, errors %d, typed %d, over %d)\n", what,
                 s.PracticeLine.size(), s.CursorPos, s.ErrorCount, s.TypedCount, int(s.TrainingOver));
    std::abort();
}

#define CHECK(condition, state)      \
    do {                             \
        if (!(condition))            \
            Fail(#condition, state); \
    } while (0)

class Session {
public:
    Session(std::uint32_t seed, std::vector<Text> sequences)
        : tildesFromFile(std::any_of(sequences.begin(), sequences.end(),
                                     [](const Text& s) { return s.find(ErrorMarker) != Text::npos; })),
          generator(random, std::move(sequences)), letters(generator, LettersSource::Lines::Letters),
          frequent(generator, LettersSource::Lines::FrequentSequences), trainer(letters)
    {
        random.SeedRandom(seed);
        last = trainer.State();
    }

    void NewTraining()
    {
        // A failed start (no sequence to pick) still resets some counters,
        // so every attempt counts as the start of a new training.
        try {
            Run(trainer.N3Click(options));
        } catch (const AppError&) {
            // The first line could not be made.
            lineFailed = true;
        }
        last = trainer.State();
        Check(true);
    }

    void Key(unsigned char key)
    {
        const TrainingState before = trainer.State();
        const Effects effects = trainer.FormKeyPress(key, options);
        if (key == KeyEscape) {
            CHECK(effects.size() == 1 && effects[0].kind == Effect::Kind::CloseWindow, trainer.State());
            return;
        }
        if (before.TrainingOver)
            CHECK(effects.empty(), trainer.State());
        Run(effects);
        const TrainingState& now = trainer.State();
        if (before.TrainingOver) {
            CHECK(now.ErrorCount == before.ErrorCount && now.TypedCount == before.TypedCount, now);
            CHECK(now.PracticeLine == before.PracticeLine && now.CursorPos == before.CursorPos, now);
        }
        Check(false);
    }

    void TypeExpected()
    {
        const TrainingState& s = trainer.State();
        if (s.CursorPos >= 1 && s.CursorPos <= static_cast<int>(s.PracticeLine.size())) {
            const char expected = s.PracticeLine[static_cast<std::size_t>(s.CursorPos - 1)];
            Key(expected == ErrorMarker ? KeyBackspace : static_cast<unsigned char>(expected));
        } else {
            Key('a');
        }
    }

    void Tick()
    {
        const TrainingState before = trainer.State();
        const auto shown = trainer.Timer1Timer();
        const TrainingState& s = trainer.State();
        if (before.AwaitingFirstKey || before.TrainingOver)
            CHECK(!shown && s.ElapsedSeconds == before.ElapsedSeconds, s);
        if (shown) {
            CHECK(!s.AwaitingFirstKey && !s.TrainingOver, s);
            CHECK(shown->speed >= 0 && shown->score >= 0, s);
            CHECK(shown->speed <= std::int64_t(s.TypedCount) * 60, s);
        }
        Check(false);
    }

    void SetLevel(int level)
    {
        try {
            Run(trainer.ChooseLevel(level, options));
        } catch (const AppError&) {
            lineFailed = true;
        }
        last = trainer.State();
        Check(true);
    }

    void SwitchFrequentSequences()
    {
        options.frequentSequences = !options.frequentSequences;
        trainer.UseSource(options.frequentSequences ? frequent : letters);
        NewTraining();
    }

    Options options;

private:
    void Run(const Effects& effects)
    {
        for (const Effect& effect : effects) {
            // The window shows the box and drops the rest.
            if (effect.kind == Effect::Kind::LineFailed)
                lineFailed = true;
            if (effect.kind == Effect::Kind::Pause)
                CHECK(effect.pauseMs == 100 || effect.pauseMs == 3000, trainer.State());
            CHECK(effect.shown.cursorPos >= 1 && effect.shown.errorCount <= options.errorLimit, trainer.State());
        }
    }

    void Check(bool newTraining)
    {
        const TrainingState& s = trainer.State();
        const auto length = static_cast<int>(s.PracticeLine.size());
        const auto markers = std::count(s.PracticeLine.begin(), s.PracticeLine.end(), ErrorMarker);

        CHECK(s.CursorPos >= 1 && s.CursorPos <= length + 1, s);
        CHECK(s.Level >= 1 && s.Level <= 16, s);
        CHECK(s.LinesDone >= 0 && s.LinesDone <= 4, s);
        CHECK(s.ErrorCount >= 0 && s.ErrorCount <= options.errorLimit, s);
        CHECK(s.TrainingOver == (s.ErrorCount >= options.errorLimit), s);
        if (length != 0) {
            if (!tildesFromFile) {
                // Only a wrong key with error correction on makes a line longer.
                CHECK(markers == length - 32, s);
                // The cursor cannot leave the marker it planted, so there is
                // never a second one; but a line that could not be made (no
                // sequence to pick) has already moved the cursor home, away
                // from a marker still standing.
                if (!lineFailed) {
                    CHECK(length == 32 || length == 33, s);
                    if (length == 33)
                        CHECK(s.PracticeLine[static_cast<std::size_t>(s.CursorPos - 1)] == ErrorMarker, s);
                }
            } else {
                CHECK(length <= 33, s);
            }
        }
        if (!newTraining) {
            // Within one training the counters only grow.
            CHECK(s.ErrorCount >= last.ErrorCount, s);
            CHECK(s.TypedCount >= last.TypedCount, s);
            CHECK(s.ElapsedSeconds >= last.ElapsedSeconds, s);
            CHECK(s.Level >= last.Level, s);
        }
        last = s;
    }

    bool tildesFromFile;
    bool lineFailed = false;
    Random random;
    LineGenerator generator;
    LettersSource letters;
    LettersSource frequent;
    Trainer trainer;
    TrainingState last;
};

const std::vector<Text> Sequences = {"ст", "но", "то", "на", "ен", "ов", "ни", "ра", "во", "ко", "при", "про"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const std::uint8_t flags = data[0];
    const std::uint32_t seed = data[1] | data[2] << 8 | data[3] << 16 | std::uint32_t(data[4]) << 24;
    std::size_t at = 5;

    std::vector<Text> sequences = Sequences;
    if (flags & 1) {
        const auto* begin = reinterpret_cast<const char*>(data + at);
        const std::string_view rest(begin, size - at);
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        sequences = SplitLines(rest.substr(0, end));
        at += std::min(end + 1, rest.size());
    }

    Session session(seed, std::move(sequences));
    while (at < size) {
        const std::uint8_t op = data[at++];
        const std::uint8_t arg = at < size ? data[at] : 0;
        switch (op) {
        case 0xF0: session.options.errorCorrection = !session.options.errorCorrection; break;
        case 0xF1: session.SwitchFrequentSequences(); break;
        case 0xF2: session.NewTraining(); break;
        case 0xF3: session.Tick(); break;
        case 0xF4:
            session.SetLevel(arg % 16 + 1);
            ++at;
            break;
        case 0xF5:
            for (int i = 0; i < arg; ++i)
                session.TypeExpected();
            ++at;
            break;
        default: session.Key(op); break;
        }
    }
    return 0;
}
