#pragma once

#include "core/text/text.h"
#include "core/training/random.h"

#include <string>
#include <vector>

// A space, then the 32 letters in the order they are taught (no ё); level n
// uses the first n * 2 + 1 characters.
extern const Text LevelLetters;

inline int LetterCountOfLevel(int level) { return level * 2 + 1; }

// The frequent sequences of Default.txt, one per line, in file order.
// Throws AppError "Cannot open file <name>" when the file cannot be read.
std::vector<Text> LoadSequenceList(const std::string& fileName);

class LineGenerator {
public:
    LineGenerator(Random& random, std::vector<Text> sequenceList);

    // A line of exactly 32 characters. Throws AppError "List index out of
    // bounds (0)" for frequent sequences when SequenceList is empty.
    Text MakePracticeLine(int letterCount, bool newLettersDrill, bool frequentSequences);

    const std::vector<Text>& SequenceList() const { return sequences; }

private:
    Text FrequentSequencesLine();
    Text NewLettersDrill(int letterCount);
    Text MixedLine(int letterCount);

    Random& random;
    std::vector<Text> sequences;
};
