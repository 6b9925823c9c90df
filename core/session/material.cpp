/*
 * Builds the line source for the chosen material, settling which tick wins: frequent sequences
 * replace all else, otherwise letter lines are made, plain or with the whole keyboard, and word
 * lines wrap them when words are ticked. The small predicates keep that same precedence for
 * callers. Making a source also changes the shared materials, because it marks keyboard ticks as
 * drilled.
 */
#include "core/session/material.h"

#include "core/training/letters_source.h"
#include "core/words/word_line_source.h"

#include <stdexcept>

std::unique_ptr<LineSource> MakeLineSource(const MaterialOptions& material, Materials& from)
{
    if (material.frequentSequences)
        return std::make_unique<LettersSource>(from.letters, LettersSource::Lines::FrequentSequences);
    // The whole keyboard only while something of it is ticked: else the
    // lines stay the course's own.
    std::unique_ptr<LineSource> letters;
    const KeyboardMaterial& ticked = material.wholeKeyboard;
    if (ticked.Any()) {
        KeyboardMaterial& drilled = from.drilled;
        // Worked out before drilled is updated, or no drill would be left. With yo drilled earlier
        // and yo and digits ticked now, drills holds digits only, and drilled then becomes yo and
        // digits.
        const KeyboardMaterial drills{ticked.yo && !drilled.yo, ticked.capitals && !drilled.capitals,
                                      ticked.digits && !drilled.digits, ticked.marks && !drilled.marks};
        drilled = {drilled.yo || ticked.yo, drilled.capitals || ticked.capitals, drilled.digits || ticked.digits,
                   drilled.marks || ticked.marks};
        letters = std::make_unique<WholeKeyboardSource>(from.letters, ticked, drills);
    } else {
        letters = std::make_unique<LettersSource>(from.letters, LettersSource::Lines::Letters);
    }
    if (!UsesWords(material))
        return letters;
    // Callers have to load the word list and set from.words beforehand; this function does not
    // read the file itself.
    if (!from.words)
        throw std::logic_error("the word lines need Words.txt read first");
    auto words = std::make_unique<WordLineSource>(*from.words, from.random, std::move(letters));
    // The words carry the rest of the keyboard too, as the letters' lines would.
    words->UseKeyboard(ticked);
    return words;
}

bool UsesWords(const MaterialOptions& material) { return material.words && !material.frequentSequences; }

bool DrillsWeakLetters(const MaterialOptions& material) { return material.weakLetters && !material.frequentSequences; }

history::Material MaterialBits(const KeyboardMaterial& wholeKeyboard)
{
    return (wholeKeyboard.yo ? history::MaterialYo : 0) | (wholeKeyboard.capitals ? history::MaterialCapitals : 0) |
           (wholeKeyboard.digits ? history::MaterialDigits : 0) | (wholeKeyboard.marks ? history::MaterialMarks : 0);
}
