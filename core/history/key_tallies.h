// How each character has gone lately, for lines that drill the weak ones.
#pragma once

#include "core/history/history_store.h"
#include "core/text/text.h"

#include <optional>
#include <string>
#include <vector>

namespace history {

struct KeyTally {
    unsigned char expected = 0;  // Windows-1251; 8 is the Backspace that erases an error marker
    int asked = 0;               // judgements counted, at most lastAskedPerKey
    int missed = 0;              // of them wrong
    int medianCorrectMs = -1;    // from the previous key, correct ones only; -1 if none
    int timed = 0;               // the correct ones with a previous key, which the median is of
};

// Per expected character, over its most recent `lastAskedPerKey` judgements
// by `user` (Windows-1251), in byte order of the character. The first key of
// a training has no previous key and counts for `asked` and `missed` only.
// Throws HistoryError.
// With `mode`, of the trainings of that mode (as stored in trainings.mode) only.
std::vector<KeyTally> RecentKeyTallies(const HistoryStore& store, const Text& user, int lastAskedPerKey,
                                       const std::optional<std::string>& mode = std::nullopt);

}  // namespace history
