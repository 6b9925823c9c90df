/*
 * Tallies a user's recent keystrokes by running one prepared statement once for each byte value
 * from 1 to 255. Rows are counted as they arrive, and the times of correct ones gather in a buffer
 * that MedianMs reduces to one number.
 */
#include "core/history/key_tallies.h"

#include <algorithm>

namespace history {

namespace {

// Reorders `ms` in place, without a full sort. For 120, 180, 150, 300 the upper middle is 180, the
// lower 150, and the result 165.
int MedianMs(std::vector<int>& ms)
{
    if (ms.empty())
        return -1;
    const auto middle = ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2);
    std::nth_element(ms.begin(), middle, ms.end());
    if (ms.size() % 2 == 1)
        return *middle;
    const int upper = *middle;
    // nth_element leaves nothing greater than `*middle` before it, so the largest there is the
    // lower middle.
    const int lower = *std::max_element(ms.begin(), middle);
    return static_cast<int>((static_cast<long long>(lower) + upper) / 2);
}

}  // namespace

std::vector<KeyTally> RecentKeyTallies(const HistoryStore& store, const Text& user, int lastAskedPerKey,
                                       const std::optional<std::string>& mode)
{
    std::vector<KeyTally> tallies;
    // SQLite reads a negative LIMIT as no limit.
    if (lastAskedPerKey <= 0)
        return tallies;
    // One walk down the index per character, newest first, that stops after
    // `lastAskedPerKey` rows of this user: years of data cost no more than a week.
    Statement recent(store,
                     "SELECT k.correct, k.ms, k.seq FROM keystrokes AS k INDEXED BY keystrokes_by_expected"
                     " JOIN trainings AS t ON t.id = k.training_id"
                     " WHERE k.expected = ?1 AND t.user = ?2 AND (?4 IS NULL OR t.mode = ?4)"
                     " ORDER BY k.training_id DESC, k.seq DESC LIMIT ?3");
    const std::string storedUser = cp1251::ToUtf8(user);
    std::vector<int> correctMs;
    for (int byte = 1; byte < 256; ++byte) {
        recent.Bind(1, StoredChar(static_cast<unsigned char>(byte))).Bind(2, storedUser).Bind(3, lastAskedPerKey);
        // Left unbound, ?4 is NULL and the mode test lets any training through.
        if (mode)
            recent.Bind(4, *mode);
        KeyTally tally{static_cast<unsigned char>(byte), 0, 0, -1};
        correctMs.clear();
        while (recent.Step()) {
            ++tally.asked;
            if (recent.Int(0) == 0)
                ++tally.missed;
            else if (recent.Int(2) != 1)
                correctMs.push_back(static_cast<int>(recent.Int(1)));
        }
        recent.Reset();
        // Characters without rows get no entry, so find a tally by `expected`, not by index.
        if (tally.asked == 0)
            continue;
        tally.timed = static_cast<int>(correctMs.size());
        tally.medianCorrectMs = MedianMs(correctMs);
        tallies.push_back(tally);
    }
    return tallies;
}

}  // namespace history
