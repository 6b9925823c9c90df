// Lines with the rest of the keyboard: the level's letters as real Russian
// text writes them, with ё, capitals, numbers and punctuation as they are
// ticked, and a drill line for each of these the first time it is ticked.
#pragma once

#include "core/line_source/line_source.h"
#include "core/training/line_generator.h"
#include "core/training/random.h"

#include <cstdint>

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

// The lines, one call one line of PracticeLineLength characters; the source
// above picks among them. `level` 1..16, `weights` as in LineRequest.
Text WholeKeyboardLine(Random& random, const KeyboardMaterial& material, int level, const LetterWeights* weights);
// The ё key among the level's letters.
Text YoDrillLine(Random& random, int level);
// Both Shifts with the home-row letters: every word a capital, the hands taking turns.
Text CapitalsDrillLine(Random& random);
// The number row by finger, from the little fingers inwards.
Text DigitsDrillLine(Random& random);
// Every mark of the Russian layout in turn, after words of the level's letters.
Text MarksDrillLine(Random& random, int level);
