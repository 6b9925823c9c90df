/*
 * Answers a tally read with an empty list in a future that is ready at once.
 */
#include "core/session/platform.h"

TrainingPlatform::~TrainingPlatform() = default;

std::future<std::vector<LetterTally>> OfflinePlatform::ReadLetterTallies(const Text&)
{
    std::promise<std::vector<LetterTally>> none;
    none.set_value({});
    return none.get_future();
}
