#include "core/adaptive/history_tallies.h"

#include "core/history/key_tallies.h"

std::vector<LetterTally> TalliesFromHistory(const std::string& path, const Text& user)
{
    return TalliesFromHistory(history::HistoryStore(path, history::HistoryStore::Access::Read), user);
}

std::vector<LetterTally> TalliesFromHistory(const history::HistoryStore& store, const Text& user)
{
    std::vector<LetterTally> tallies;
    for (const history::KeyTally& key : history::RecentKeyTallies(store, user, RecentAskedPerLetter))
        tallies.push_back({key.expected, key.asked, key.missed, key.medianCorrectMs});
    return tallies;
}
