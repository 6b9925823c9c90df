// The lines of the course of letters, made by the line generator: a drill of
// the level's new letters, lines that mix every letter learnt so far (drawn
// by the weak letters' weights when the request brings them), or the
// frequent sequences of Default.txt.
#pragma once

#include "core/line_source/line_source.h"
#include "core/training/line_generator.h"

class LettersSource final : public LineSource {
public:
    enum class Lines { Letters, FrequentSequences };

    // The generator is shared with the other sources of the course, so that
    // one seeded stream of draws runs through a session whatever is ticked.
    LettersSource(LineGenerator& generator, Lines lines) : generator(generator), lines(lines) {}

    // Throws AppError "List index out of bounds (0)" for frequent sequences
    // when Default.txt holds none.
    std::optional<Text> NextLine(const LineRequest& request) override;

private:
    LineGenerator& generator;
    Lines lines;
};
