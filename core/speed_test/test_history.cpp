/*
 * Converts between a speed test and the training history. TestTotals and TestKind describe a
 * finished test in the history's own types, and StoredTests reads the saved rows back in the order
 * SummariseTests relies on.
 */
#include "core/speed_test/test_history.h"

namespace speed_test {

TrainingTotals TestTotals(const TestScore& score)
{
    // Filled by position, so the order must match the fields of TrainingTotals. Corrections are
    // not passed on.
    return {score.seconds, score.counts.characters, score.counts.errors};
}

history::TrainingKind TestKind(std::int32_t seconds, Material material, std::optional<std::int64_t> textId)
{
    history::TrainingKind kind;
    kind.mode = history::TrainingMode::Test;
    kind.testSeconds = seconds;
    // A test on words says so as a words training does; one on a text names it.
    if (material == Material::Words)
        kind.material = history::MaterialWords;
    else
        kind.textId = textId;
    return kind;
}

std::vector<StoredTest> StoredTests(const history::HistoryStore& store, const Text& user)
{
    // Sorting by unixepoch compares moments, not text: 10:00+03:00 comes before 09:00+01:00,
    // though its text sorts after. The id settles equal times.
    history::Statement query(store,
                             "SELECT started_at, test_seconds, typed, errors FROM trainings"
                             " WHERE user = ?1 AND mode = ?2 AND test_seconds > 0"
                             " ORDER BY unixepoch(started_at), id");
    query.Bind(1, cp1251::ToUtf8(user)).Bind(2, std::string(history::TrainingModeName(history::TrainingMode::Test)));
    std::vector<StoredTest> tests;
    // Columns are read by their place in the SELECT, so the two lists must change together.
    while (query.Step())
        tests.push_back({query.String(0), static_cast<std::int32_t>(query.Int(1)),
                         static_cast<std::int32_t>(query.Int(2)), static_cast<std::int32_t>(query.Int(3))});
    return tests;
}

}  // namespace speed_test
