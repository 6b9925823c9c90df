// The speed tests as History.db keeps them: `trainings` rows of mode `test`
// with their length in `test_seconds`, the characters in `typed` and the
// errors in `errors`, each counted as the test counts them.
#pragma once

#include "core/history/history_store.h"
#include "core/speed_test/speed_test.h"

#include <vector>

namespace speed_test {

// What the training's record keeps of a test: its length as the seconds
// trained, the characters typed in time and the errors, from which the
// record's speed and score follow as for any training.
TrainingTotals TestTotals(const TestScore& score);

// What the history calls a test of this material.
history::TrainingKind TestKind(std::int32_t seconds, Material material, std::optional<std::int64_t> textId);

// The user's tests, oldest first. Throws history::HistoryError.
std::vector<StoredTest> StoredTests(const history::HistoryStore& store, const Text& user);

}  // namespace speed_test
