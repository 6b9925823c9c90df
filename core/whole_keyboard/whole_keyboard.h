// Lines with the rest of the keyboard: the level's letters as real Russian
// text writes them, with ё, capitals, numbers and punctuation as they are
// ticked, and a drill line for each of these the first time it is ticked.
#pragma once

#include "core/line_source/line_source.h"
#include "core/training/line_generator.h"
#include "core/training/random.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// What a learner has added to the level's letters.
struct KeyboardMaterial {
    bool yo = false;        // "Буква ё"
    bool capitals = false;  // "Заглавные буквы"
    bool digits = false;    // "Цифры"
    bool marks = false;     // "Знаки препинания"

    bool Any() const { return yo || capitals || digits || marks; }
    bool operator==(const KeyboardMaterial&) const = default;
};

// The level from which ё stands in words: the one that teaches е.
bool LevelHasYo(int level);

class WholeKeyboardSource : public LineSource {
public:
    // `letters`: the course's generator, whose draws these lines take too and
    // which drills the level's new letters. `drills`: the material whose
    // drill lines come first, one line each, in the order ё, capitals,
    // digits, marks, before the line asked for; the drill of the level's new
    // letters, when that was asked for, follows them.
    WholeKeyboardSource(LineGenerator& letters, KeyboardMaterial material, KeyboardMaterial drills = {});

    std::optional<Text> NextLine(const LineRequest& request) override;

    const KeyboardMaterial& Material() const { return material; }

private:
    LineGenerator& letters;  // the level's new letters drilled as without the whole keyboard
    Random& random;
    KeyboardMaterial material;
    KeyboardMaterial drills;
    bool newLettersDrillOwed = false;
};

// A mark and how often it comes of the shares of the marks it is drawn among.
struct MarkShare {
    char mark;
    int share;
};

// The most a weak key's one-in-n chance is multiplied by: a mark of a
// number, a dash, quotes, brackets, a capital within a sentence or ё come up
// at most this many times as often as evenly. What is drawn among several
// (a digit, the mark after a word) has no such bound, as the letters have none.
constexpr int MostTimesAsOften = 2;

// The draws of the rest of the keyboard, by the weak keys' weights: each
// choice among several (a digit, the mark after a word) is made in
// proportion to its share times its weight, and each one-in-n chance of a
// key is multiplied by its weight over the mean weight of its kind (the
// twelve marks, the capitals of the level's letters, and for ё the level's
// letters), at most MostTimesAsOften times. Without weights, and for a kind
// whose keys all weigh alike, every draw is the even mixing's, draw for
// draw: the lines are the same.
class KeyDraws {
public:
    // `level` 1..16; `letters` the letters' weights ё is weighed against.
    KeyDraws(Random& random, const KeyboardWeights* weights, const LetterWeights* letters, int level);

    // A digit; never 0 when `leading` a number of more digits.
    char Digit(bool leading);
    // One of `marks`, each as often as its share.
    char Mark(std::span<const MarkShare> marks);
    // One in `n`, times the key's factor: a mark of KeyboardMarks ('('
    // stands for the brackets), ё, or the capital of a small letter.
    bool OneIn(int n, char key);
    // Which of `keys` comes, each one in `n` times its factor; -1 for none.
    int OneOf(int n, std::string_view keys);

    // A key's factor in thousandths (1000: as often as evenly).
    std::uint32_t Factor(char key) const;

private:
    Random& random;
    bool digitsEven = true;
    std::array<std::uint32_t, 10> digits{};
    std::array<std::uint32_t, KeyboardMarks.size()> markWeights{};
    bool weighed = false;
    std::array<std::uint32_t, 256> factors{};  // by Windows-1251 byte, while weighed
};

// The lines, one call one line of PracticeLineLength characters; the source
// above picks among them. `level` 1..16, `weights` and `keys` as in LineRequest.
Text WholeKeyboardLine(Random& random, const KeyboardMaterial& material, int level, const LetterWeights* weights,
                       const KeyboardWeights* keys = nullptr);
// The ё key among the level's letters.
Text YoDrillLine(Random& random, int level);
// Both Shifts with the home-row letters: every word a capital, the hands taking turns.
Text CapitalsDrillLine(Random& random);
// The number row by finger, from the little fingers inwards.
Text DigitsDrillLine(Random& random);
// Every mark of the Russian layout in turn, after words of the level's letters.
Text MarksDrillLine(Random& random, int level);
