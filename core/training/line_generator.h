#pragma once

#include "core/line_source/levels.h"
#include "core/text/text.h"
#include "core/training/random.h"
#include "core/training/sequence_list.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

    // The stream of draws, for the sources that make lines of their own from it.
    Random& Draws() const { return random; }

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
