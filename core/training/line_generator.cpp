/*
 * Builds 32-character practice lines from one shared stream of random draws. MakePracticeLine
 * picks the kind: frequent sequences first, then at level 1 (letterCount 3) a weighted line or a
 * drill, then words mixed from the letters learnt. DrillWeakLetters stores running sums of the
 * weights, which MixedLetter searches. How many draws a line takes depends on its kind, so
 * changing one changes what later lines hold.
 */
#include "core/training/line_generator.h"

#include "core/text/app_error.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Room for the error marker too, so that planting it never reallocates.
Text EmptyLine()
{
    Text line;
    line.reserve(PracticeLineLength + 1);
    return line;
}
}  // namespace

SequenceList LoadSequenceList(const std::string& fileName)
{
    auto list = SequenceList::FromFile(fileName);
    if (!list)
        throw AppError::CannotOpen(fileName);
    return std::move(*list);
}

LineGenerator::LineGenerator(Random& random, ::SequenceList sequenceList)
    : random(random), sequences(std::move(sequenceList))
{
}

Text LineGenerator::MakePracticeLine(int letterCount, bool newLettersDrill, bool frequentSequences)
{
    if (frequentSequences)
        return FrequentSequencesLine();
    if (weighted && !newLettersDrill && letterCount == 3)
        return WeightedFirstLevelLine();
    if (newLettersDrill || letterCount == 3)
        return NewLettersDrill(letterCount);
    return MixedLine(letterCount);
}

void LineGenerator::DrillWeakLetters(const LetterWeights& weights)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // RandomBelow takes an int32_t, so the total must fit one; summing in 64 bits keeps the
        // test itself from wrapping.
        sum += weights[i];
        if (sum > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::invalid_argument("letter weights too large to draw from");
        weightSums[i + 1] = static_cast<std::uint32_t>(sum);
    }
    weighted = true;
}

Text LineGenerator::FrequentSequencesLine()
{
    Text line = EmptyLine();
    // Each round adds at least the space, so empty entries cannot keep the loop going. With
    // entries of 4 letters six rounds reach 30, and the resize below pads two spaces.
    while (line.size() < 30) {
        const auto count = static_cast<std::int32_t>(sequences.size());
        const std::int32_t index = random.RandomBelow(count);
        // An empty list ends here: RandomBelow(0) gives 0, which is not below a count of 0.
        if (index < 0 || index >= count)
            throw AppError("List index out of bounds (" + std::to_string(index) + ")");
        // Only the first 32 characters survive the cut below, so a long
        // sequence is not copied whole.
        const std::string_view sequence = sequences[static_cast<std::size_t>(index)];
        line.append(sequence.substr(0, PracticeLineLength + 1 - line.size()));
        line += ' ';
    }
    line.resize(PracticeLineLength, ' ');
    return line;
}

Text LineGenerator::NewLettersDrill(int letterCount)
{
    const Text pool = Text(" ") + LevelLetters[letterCount - 2] + LevelLetters[letterCount - 1];
    Text line = EmptyLine();
    for (std::size_t i = 0; i < PracticeLineLength; ++i)
        line += pool[static_cast<std::size_t>(random.RandomBelow(3))];
    return line;
}

Text LineGenerator::MixedLine(int letterCount)
{
    Text line = EmptyLine();
    std::int32_t wordEnd = random.NextRandom() % 7 + 1;
    std::int32_t run = 0;
    for (std::size_t i = 0; i < PracticeLineLength; ++i) {
        ++run;
        // wordEnd is 1 to 7, so a word has 0 to 6 characters: with 4, three are drawn and the
        // fourth place is the space.
        if (run < wordEnd) {
            line += MixedLetter(letterCount);
        } else {
            line += ' ';
            wordEnd = random.NextRandom() % 7 + 1;
            run = 0;
        }
    }
    return line;
}

// Level 1 has no words: every character is drawn like the drill's, a space
// one time in three.
Text LineGenerator::WeightedFirstLevelLine()
{
    Text line = EmptyLine();
    for (std::size_t i = 0; i < PracticeLineLength; ++i)
        line += MixedLetter(3);
    return line;
}

// The even draw decides between the space and a letter, so the space keeps
// its share; a letter is then drawn again by weight.
char LineGenerator::MixedLetter(int letterCount)
{
    const std::int32_t even = random.RandomBelow(letterCount);
    const std::uint32_t total = weightSums[static_cast<std::size_t>(letterCount - 1)];
    // If no letter learnt so far has a weight, the even draw stands.
    if (!weighted || even == 0 || total == 0)
        return LevelLetters[static_cast<std::size_t>(even)];
    const auto drawn = static_cast<std::uint32_t>(random.RandomBelow(static_cast<std::int32_t>(total)));
    const auto first = weightSums.begin() + 1;
    // Finds the first sum above the drawn number. Weights 2, 0, 3 give sums 2, 2, 5: 0 and 1 pick
    // position 1, 2 to 4 pick position 3, and the letter without weight is never picked.
    const auto position = std::upper_bound(first, first + (letterCount - 1), drawn) - weightSums.begin();
    return LevelLetters[static_cast<std::size_t>(position)];
}
