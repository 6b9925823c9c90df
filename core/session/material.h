// The one place that turns the material chosen in the menu into the source
// of the lines. A new kind of material is a field (or a value) here and a
// case in MakeLineSource, never a branch in the session, the rules or the
// window.
#pragma once

#include "core/history/training_kind.h"
#include "core/line_source/line_source.h"
#include "core/training/line_generator.h"
#include "core/whole_keyboard/whole_keyboard.h"
#include "core/words/word_list.h"

#include <memory>

// What the menu says the lines are made of.
struct MaterialOptions {
    bool frequentSequences = false;  // N12 "Часто употребляемые последовательности букв"
    bool weakLetters = false;        // "Упражнения на трудные буквы"
    KeyboardMaterial wholeKeyboard;  // "Вся клавиатура": ё, capitals, digits, marks
    bool words = false;              // "Слова": the mixed lines of real words
    bool operator==(const MaterialOptions&) const = default;
};

// What the sources draw from, made once for the session.
struct Materials {
    // The course of letters' generator: one seeded stream of draws whatever
    // is ticked, and Default.txt's sequences.
    LineGenerator& letters;
    // Its stream of draws, which the words are drawn with too.
    Random& random;
    // Words.txt, once "Слова" was first ticked.
    const WordList* words = nullptr;
    // What the whole keyboard has drilled so far: an option's drill line
    // comes only the first time it is ticked.
    KeyboardMaterial drilled{};
};

std::unique_ptr<LineSource> MakeLineSource(const MaterialOptions& material, Materials& from);

// The bits of History.db's trainings.material for the whole keyboard's ticks.
history::Material MaterialBits(const KeyboardMaterial& wholeKeyboard);

// The lines of real words: "Слова" ticked, and frequent sequences, which
// replace the course's letters, not.
bool UsesWords(const MaterialOptions& material);

// Whether the lines of this material draw the learner's weak letters more
// often: only the mixed lines of the course of letters do; frequent
// sequences, when ticked too, win.
bool DrillsWeakLetters(const MaterialOptions& material);
