/*
 * Passes a line request on to the shared generator, first setting weighted or even drawing anew,
 * since the generator keeps the last choice.
 */
#include "core/training/letters_source.h"

std::optional<Text> LettersSource::NextLine(const LineRequest& request)
{
    if (request.weakLetters)
        generator.DrillWeakLetters(*request.weakLetters);
    else
        generator.MixEvenly();
    return generator.MakePracticeLine(LetterCountOfLevel(request.level), request.newLettersDrill,
                                      lines == Lines::FrequentSequences);
}
