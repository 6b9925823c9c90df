// stukotei_keyboard_mix [LINES [SEED]]: the lines of the whole keyboard
// measured against what README.md says of them. For every setting LINES
// lines (default 1000): the shares of capitals, digits, marks and ё among
// all characters, each within Tolerance of the README's figure; every line
// exactly 32 characters; every character one the Russian layout types. Then
// the time to make one line. Exits non-zero when a share, a length or a
// character is not what the README promises; never on a slow figure.
#include "core/layout/russian_layout.h"
#include "core/whole_keyboard/whole_keyboard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// Percentage points either way. Numbers come in runs of up to nine
// characters, so the digits' share of a thousand lines strays most: by up to
// 1.1 points over 200 seeds, the other shares by up to 0.6.
constexpr double Tolerance = 1.5;

struct Shares {
    double capitals, digits, marks, yo;  // per cent of all characters
};

struct Setting {
    const char* name;
    KeyboardMaterial material;
    int level;
    Shares readme;  // as README.md states them
};

const Setting Settings[] = {
    {"ё", {.yo = true}, 8, {0, 0, 0, 3.9}},
    {"capitals", {.capitals = true}, 8, {5.7, 0, 0, 0}},
    {"digits", {.digits = true}, 8, {0, 11.4, 1.6, 0}},
    {"marks", {.marks = true}, 8, {0, 0, 11.0, 0}},
    {"all four, level 1", {true, true, true, true}, 1, {6.1, 9.9, 12.2, 0}},
    {"all four, level 8", {true, true, true, true}, 8, {6.1, 9.9, 12.2, 2.8}},
    {"all four, level 16", {true, true, true, true}, 16, {6.1, 9.9, 12.2, 2.8}},
};

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsCapital(unsigned char c) { return (c >= 0xC0 && c <= 0xDF) || c == 0xA8; }
bool IsSmallLetter(unsigned char c) { return c >= 0xE0 || c == 0xB8; }

struct Measured {
    Shares shares{};
    long wrongLength = 0;
    long untypable = 0;
};

// The weak keys' weights of a learner who weighs the same everywhere: the
// shares must stay the README's.
struct Weighed {
    const LetterWeights* letters = nullptr;
    const KeyboardWeights* keys = nullptr;
};

Measured Measure(Random& random, const Setting& setting, int lines, Weighed weighed = {})
{
    Measured m;
    long characters = 0, capitals = 0, digits = 0, marks = 0, yo = 0;
    for (int i = 0; i < lines; ++i) {
        const Text line = WholeKeyboardLine(random, setting.material, setting.level, weighed.letters, weighed.keys);
        m.wrongLength += line.size() != PracticeLineLength;
        for (char ch : line) {
            const auto c = static_cast<unsigned char>(ch);
            ++characters;
            m.untypable += RussianKeyTyping(c) == nullptr;
            capitals += IsCapital(c);
            digits += IsDigit(c);
            marks += c != ' ' && !IsDigit(c) && !IsCapital(c) && !IsSmallLetter(c);
            yo += c == 0xB8 || c == 0xA8;
        }
    }
    const auto percent = [&](long n) { return 100.0 * double(n) / double(std::max(1L, characters)); };
    m.shares = {percent(capitals), percent(digits), percent(marks), percent(yo)};
    return m;
}

bool Within(double measured, double readme) { return measured >= readme - Tolerance && measured <= readme + Tolerance; }

}  // namespace

int main(int argc, char* argv[])
{
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const auto seed = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10))
                               : static_cast<std::uint32_t>(std::time(nullptr));
    Random random;
    random.SeedRandom(seed);
    int failures = 0;
    std::printf("whole keyboard: %d lines per setting, seed %u; per cent of all characters, README's figure "
                "± %.1f in brackets\n",
                lines, seed, Tolerance);
    LetterWeights evenLetters{};
    evenLetters.fill(6000);
    KeyboardWeights evenKeys;
    evenKeys.digits.fill(6000);
    evenKeys.marks.fill(6000);
    evenKeys.capitals.fill(6000);
    evenKeys.yo = 6000;
    for (const Weighed weighed : {Weighed{}, Weighed{&evenLetters, &evenKeys}}) {
        for (const Setting& setting : Settings) {
            const Measured m = Measure(random, setting, lines, weighed);
            const bool ok = Within(m.shares.capitals, setting.readme.capitals) &&
                            Within(m.shares.digits, setting.readme.digits) &&
                            Within(m.shares.marks, setting.readme.marks) && Within(m.shares.yo, setting.readme.yo) &&
                            m.wrongLength == 0 && m.untypable == 0;
            failures += !ok;
            std::printf("whole keyboard: %-18s%s capitals %5.2f (%4.1f), digits %5.2f (%4.1f), marks %5.2f (%4.1f), "
                        "ё %4.2f (%3.1f); lines not 32 long %ld, characters not on the Russian layout %ld: %s\n",
                        setting.name, weighed.keys ? " (weak keys alike)" : "", m.shares.capitals,
                        setting.readme.capitals, m.shares.digits, setting.readme.digits, m.shares.marks,
                        setting.readme.marks, m.shares.yo, setting.readme.yo, m.wrongLength, m.untypable,
                        ok ? "as the README says" : "NOT as the README says");
        }
    }

    // A missed 7 and a missed ; (weighing 11 against the others' 1): their
    // share of their kind against the even mixing's, and the kinds' shares.
    KeyboardWeights missed = evenKeys;
    missed.digits.fill(1000);
    missed.marks.fill(1000);
    missed.digits[7] = 11000;
    missed.marks[KeyboardMarks.find(';')] = 11000;
    {
        const KeyboardMaterial all{true, true, true, true};
        const auto percent = [](long n, long of) { return 100.0 * double(n) / double(std::max(1L, of)); };
        for (const KeyboardWeights* keys : {&evenKeys, &missed}) {
            long digits = 0, sevens = 0, marks = 0, semicolons = 0, characters = 0, wrongLength = 0;
            for (int i = 0; i < lines; ++i) {
                const Text line = WholeKeyboardLine(random, all, 8, &evenLetters, keys);
                wrongLength += line.size() != PracticeLineLength;
                for (char ch : line) {
                    const auto c = static_cast<unsigned char>(ch);
                    ++characters;
                    digits += IsDigit(c);
                    sevens += c == '7';
                    marks += c != ' ' && !IsDigit(c) && !IsCapital(c) && !IsSmallLetter(c);
                    semicolons += c == ';';
                }
            }
            failures += wrongLength != 0;
            std::printf("whole keyboard: all four, level 8, %-29s 7 is %4.1f %% of the digits, ; %4.1f %% of the "
                        "marks; digits %5.2f, marks %5.2f of all characters; lines not 32 long %ld\n",
                        keys == &missed ? "7 and ; missed (11 against 1):" : "weak keys alike:", percent(sevens, digits),
                        percent(semicolons, marks), percent(digits, characters), percent(marks, characters),
                        wrongLength);
        }
    }

    // The drill lines, a thousand of each kind, over the levels.
    const struct {
        const char* name;
        Text (*make)(Random&, int level);
    } drills[] = {
        {"ё", [](Random& r, int level) { return YoDrillLine(r, level); }},
        {"capitals", [](Random& r, int) { return CapitalsDrillLine(r); }},
        {"digits", [](Random& r, int) { return DigitsDrillLine(r); }},
        {"marks", [](Random& r, int level) { return MarksDrillLine(r, level); }},
    };
    for (const auto& drill : drills) {
        long wrongLength = 0, untypable = 0;
        for (int i = 0; i < lines; ++i) {
            const Text line = drill.make(random, i % 16 + 1);
            wrongLength += line.size() != PracticeLineLength;
            for (char c : line)
                untypable += RussianKeyTyping(static_cast<unsigned char>(c)) == nullptr;
        }
        failures += wrongLength != 0 || untypable != 0;
        std::printf("whole keyboard: %d drill lines of %s: lines not 32 long %ld, characters not on the Russian "
                    "layout %ld\n",
                    lines, drill.name, wrongLength, untypable);
    }

    // One line with everything ticked at level 16, by the weak letters' and keys' weights.
    LetterWeights weights{};
    for (std::size_t i = 0; i < weights.size(); ++i)
        weights[i] = static_cast<std::uint32_t>(1000 + 700 * (i % 9));
    const KeyboardMaterial all{true, true, true, true};
    std::vector<double> nanos;
    constexpr int timed = 200000;
    nanos.reserve(timed);
    std::size_t sink = 0;
    for (int i = 0; i < timed; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const Text line = WholeKeyboardLine(random, all, 16, &weights, &missed);
        const auto end = std::chrono::steady_clock::now();
        sink += static_cast<unsigned char>(line[static_cast<std::size_t>(i) % line.size()]);
        nanos.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    std::sort(nanos.begin(), nanos.end());
    std::printf("whole keyboard: one line, all four ticked, level 16, weak letters and keys weighed: median %.0f ns, "
                "p99 %.0f ns, max %.1f µs (%d lines%s)\n",
                nanos[nanos.size() / 2], nanos[nanos.size() * 99 / 100], nanos.back() / 1000, timed,
                sink ? "" : ", none made");
    return failures;
}
