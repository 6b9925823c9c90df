#include "core/session/material.h"

#include "core/training/letters_source.h"
#include "core/words/word_line_source.h"

#include <stdexcept>

std::unique_ptr<LineSource> MakeLineSource(const MaterialOptions& material, const Materials& from)
{
    if (material.frequentSequences)
        return std::make_unique<LettersSource>(from.letters, LettersSource::Lines::FrequentSequences);
    auto letters = std::make_unique<LettersSource>(from.letters, LettersSource::Lines::Letters);
    if (!UsesWords(material))
        return letters;
    if (!from.words)
        throw std::logic_error("the word lines need Words.txt read first");
    return std::make_unique<WordLineSource>(*from.words, from.random, std::move(letters));
}

bool UsesWords(const MaterialOptions& material) { return material.words && !material.frequentSequences; }

bool DrillsWeakLetters(const MaterialOptions& material) { return material.weakLetters && !material.frequentSequences; }
