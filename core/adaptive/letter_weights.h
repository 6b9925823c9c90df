// Lines that drill the learner's own weak letters: how much more often than
// the others each letter comes up, judged from the learner's recent history.
#pragma once

#include "core/history/key_tallies.h"
#include "core/text/text.h"
#include "core/training/line_generator.h"

#include <functional>
#include <optional>
#include <vector>

// What the history says of one letter over its most recent judgements.
using LetterTally = history::KeyTally;

// The judgements per letter that the weights look back on.
constexpr int RecentAskedPerLetter = 300;
// Below this many judgements a letter counts as weak: it is not known yet.
constexpr int EnoughAskedToJudge = 20;

// A letter's weight in thousandths: 1000 for one that is never missed and as
// quick as the learner's typical letter, more the more often it is missed and
// the slower it is pressed, never 0. Nothing when the history knows none of
// the letters: the lines are then mixed evenly, as without it.
std::optional<LetterWeights> WeightsFromTallies(const std::vector<LetterTally>& tallies);

// The same for the rest of the keyboard the whole keyboard's lines place:
// each digit, mark and capital weighed by the same rule against the others
// of its kind (its slowness against their typical time), ё against the
// letters. Nothing when the history knows none of these keys nor any letter.
std::optional<KeyboardWeights> KeyboardWeightsFromTallies(const std::vector<LetterTally>& tallies);

// The letters of the level (`letterCount` as the generator takes it) that are
// drilled clearly more than the rest, heaviest first, at most five.
Text DrilledLetters(const LetterWeights& weights, int letterCount);

// The band above the practice line: "Трудные буквы: ш щ ж", or "... нет"
// while no letter stands out (or there is no history yet).
Text DrilledLettersCaption(const std::optional<LetterWeights>& weights, int letterCount);

// For the statistics window: the letters the history has asked that weigh
// more than a letter never missed and typed at the typical pace, heaviest
// first, at most ten, each with how many times as often as such a letter it
// comes up. Empty when every letter is drawn alike.
struct HeavierLetter {
    unsigned char letter;  // Windows-1251
    double times;
};
std::vector<HeavierLetter> HeavierLetters(const std::vector<LetterTally>& tallies);

// Where the tallies of a user come from; it may throw when the history
// cannot be read.
using TallySource = std::function<std::vector<LetterTally>(const Text& user)>;

// The weights for a training that starts now. A history that is missing,
// empty or unreadable gives none: the even mixing, and nothing to report.
std::optional<LetterWeights> WeightsForTraining(const TallySource& source, const Text& user);
