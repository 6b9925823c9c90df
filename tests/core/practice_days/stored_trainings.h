#pragma once

#include "core/history/history_store.h"
#include "support/temp_dir.h"

#include <initializer_list>

// Trainings as the day counts see them: whose, when started (with its offset)
// and how long; each has one key so that the store keeps it.
struct StoredTraining {
    const char* user;
    const char* startedAt;
    int seconds;
};

inline void StoreTrainings(std::initializer_list<StoredTraining> trainings)
{
    history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Write);
    for (const StoredTraining& stored : trainings) {
        history::TrainingRecord training;
        training.user = W(stored.user);
        training.startedAt = stored.startedAt;
        training.endedAt = stored.startedAt;
        training.seconds = stored.seconds;
        training.keys.push_back({'a', 'a', 0, true});
        store.Add(training);
    }
}
