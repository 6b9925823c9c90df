#pragma once

#include "core/text/text.h"
#include "core/training/random.h"
#include "core/training/sequence_list.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A space, then the 32 letters in the order they are taught (no ё); level n
// uses the first n * 2 + 1 characters.
extern const Text LevelLetters;

// The length of a generated line: the practice line's 32 cells.
constexpr std::size_t PracticeLineLength = 32;

inline int LetterCountOfLevel(int level) { return level * 2 + 1; }

// How often each of the 32 letters of LevelLetters (after the space, in
// teaching order) is drawn relative to the others. Their sum must stay below
// 2^31, as it is drawn from in one go.
using LetterWeights = std::array<std::uint32_t, 32>;

// The frequent sequences of Default.txt, one per line, in file order.
// Throws AppError "Cannot open file <name>" when the file cannot be read or
// is no regular file.
SequenceList LoadSequenceList(const std::string& fileName);

class LineGenerator {
public:
    LineGenerator(Random& random, ::SequenceList sequenceList);

    // A line of exactly 32 characters. Throws AppError "List index out of
    // bounds (0)" for frequent sequences when SequenceList is empty.
    Text MakePracticeLine(int letterCount, bool newLettersDrill, bool frequentSequences);

    // From the next line on, the lines that mix all letters learnt so far
    // (every line at level 1 but a drill) draw their letters by these
    // weights; the space keeps its share and the words their lengths.
    void DrillWeakLetters(const LetterWeights& weights);
    // Back to drawing every letter evenly.
    void MixEvenly() { weighted = false; }
    bool DrillsWeakLetters() const { return weighted; }

private:
    Text FrequentSequencesLine();
    Text NewLettersDrill(int letterCount);
    Text MixedLine(int letterCount);
    Text WeightedFirstLevelLine();
    char MixedLetter(int letterCount);

    Random& random;
    ::SequenceList sequences;
    bool weighted = false;
    // weightSums[k]: the weights of the letters at LevelLetters positions 1..k.
    std::array<std::uint32_t, 33> weightSums{};
};
