// The weak letters judged from History.db.
#pragma once

#include "core/adaptive/letter_weights.h"
#include "core/history/history_store.h"

#include <string>

// The user's letters over their last RecentAskedPerLetter judgements each.
// Throws history::HistoryError when the file is missing or cannot be read.
std::vector<LetterTally> TalliesFromHistory(const std::string& path, const Text& user);
std::vector<LetterTally> TalliesFromHistory(const history::HistoryStore& store, const Text& user);
