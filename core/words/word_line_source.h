// Lines of real Russian words that use only the letters learnt so far.
//
// The words are drawn with the training's seeded random numbers from the
// words of the list the level's letters make, each with a weight: the
// list's order counts (of a level's n words the k-th, from 0, weighs n - k,
// so preferred words come up more often without the rest dropping out),
// and with the weak letters drilled a word weighs as much more as the
// heaviest of its letters. A line is exactly PracticeLineLength characters
// of words and single spaces, each word drawn among those that still leave a
// remainder the level's word lengths can fill. The drills of new letters,
// and every line of a level whose letters make too few words, come from the
// fallback source (the generated sequences).
#pragma once

#include "core/line_source/line_source.h"
#include "core/training/line_generator.h"
#include "core/training/random.h"
#include "core/whole_keyboard/whole_keyboard.h"
#include "core/words/word_list.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A level's mixed lines are made of words when its letters make at least this
// many words of the list.
constexpr std::size_t FewestWordsForLines = 50;

// A set of Windows-1251 bytes.
using LetterSet = std::bitset<256>;

// The letters learnt by a level (1..16): the first LetterCountOfLevel(level)
// characters of LevelLetters without the space.
LetterSet LettersOfLevel(int level);

class WordLineSource : public LineSource {
public:
    // Keeps references: the list and the random numbers must outlive the
    // source; the fallback is its own.
    WordLineSource(const WordList& words, Random& random, std::unique_ptr<LineSource> fallback);

    std::optional<Text> NextLine(const LineRequest& request) override;
    void LineTyped() override;

    // The rest of the keyboard in the lines of words, as "Вся клавиатура"
    // ticks it: words with ё (from the level that teaches е), a capital at
    // the start of the line, after . ! ? and on one word in ten, numbers of
    // one to four digits as words of their own (one token in eight), and a
    // mark after one word in five (, . ! ? : ;). The lines stay exactly
    // PracticeLineLength characters. The weak keys' weights draw the
    // digits, the marks and the capitals within a sentence as KeyDraws does.
    void UseKeyboard(const KeyboardMaterial& material) { keyboard = material; }
    Text Caption() const override;

    // How many words of the list a level's letters make, and whether its
    // mixed lines are made of them.
    std::size_t WordCount(int level);
    bool CarriesWords(int level);

private:
    static constexpr std::size_t MaxLength = PracticeLineLength;

    struct Pool {
        int level = 0;
        bool yo = false;
        std::size_t count = 0;
        // The level's words by length: their index in the list and their
        // place among the level's words.
        std::array<std::vector<std::uint32_t>, MaxLength + 1> words;
        std::array<std::vector<std::uint32_t>, MaxLength + 1> places;
        // fillable[n]: n characters can be filled exactly with words that
        // each come after a space.
        std::array<bool, MaxLength + 1> fillable{};
        bool carries = false;
        // The running sums of the words' weights per length, for the weights
        // they were made with (none: the even mixing).
        bool summed = false;
        std::optional<LetterWeights> summedFor;
        std::array<std::vector<std::uint64_t>, MaxLength + 1> sums;
    };

    Pool& PoolOf(int level);
    void Sum(Pool& pool, const LetterWeights* weights);
    Text WordLine(Pool& pool, KeyDraws& draws);
    std::uint32_t DrawWord(const Pool& pool, const std::array<bool, MaxLength + 1>& allowed);
    // The lengths of words that fit `room` at a cost of `extra` characters
    // more and leave a remainder the level's words can fill.
    std::array<bool, MaxLength + 1> Allowed(const Pool& pool, std::size_t room, std::size_t extra) const;

    const WordList& list;
    Random& random;
    std::unique_ptr<LineSource> fallback;
    Pool pool;
    KeyboardMaterial keyboard;
    bool lastFromFallback = false;
};
