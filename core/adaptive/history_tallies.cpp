/*
 * Gets one user's recent key tallies; the path overload opens a store just for the call and
 * forwards to the other.
 */
#include "core/adaptive/history_tallies.h"


std::vector<LetterTally> TalliesFromHistory(const std::string& path, const Text& user)
{
    return TalliesFromHistory(history::HistoryStore(path, history::HistoryStore::Access::Read), user);
}

std::vector<LetterTally> TalliesFromHistory(const history::HistoryStore& store, const Text& user)
{
    return history::RecentKeyTallies(store, user, RecentAskedPerLetter);
}
