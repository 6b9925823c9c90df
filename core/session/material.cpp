#include "core/session/material.h"

#include "core/training/letters_source.h"

std::unique_ptr<LineSource> MakeLineSource(const MaterialOptions& material, const Materials& from)
{
    if (material.frequentSequences)
        return std::make_unique<LettersSource>(from.letters, LettersSource::Lines::FrequentSequences);
    return std::make_unique<LettersSource>(from.letters, LettersSource::Lines::Letters);
}

bool DrillsWeakLetters(const MaterialOptions& material) { return material.weakLetters && !material.frequentSequences; }
