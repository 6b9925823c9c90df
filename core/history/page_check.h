// The answer of a run's check of every page of History.db (PRAGMA
// quick_check), which the writer makes before its first write, and ahead of
// it once the trainer has started: a reader that needs to know whether the
// file is damaged ("Статистика") takes it from here rather than reading the
// whole file again. Any thread may wait for it, for as long as it keeps the
// object, whether the writer is still there or not.
#pragma once

#include "core/history/history_store.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace history {

class PageCheck {
public:
    struct Answer {
        // Damaged, or what kept the check from the pages (another program's
        // lock, a file that is not the trainer's history); nothing for a good
        // file, or for none at all yet.
        std::optional<HistoryError> problem;
        // Whether it says anything of the pages.
        bool OfThePages() const { return !problem || problem->What() == HistoryError::Problem::Damaged; }
    };

    // Waits at most `limit`; nothing when no answer has come by then (the
    // check not made yet) or none will come (the writer has gone without).
    std::optional<Answer> Wait(std::chrono::milliseconds limit) const;

    // The writer's. An answer of the pages is not replaced by one that says
    // nothing of them: the file was read whole once, and found so.
    void Give(Answer answer);
    void Close();

private:
    mutable std::mutex mutex;
    mutable std::condition_variable given;
    std::optional<Answer> answer;
    bool closed = false;
};

}  // namespace history
