/*
 * A mutex guards the answer and the closed flag, and setting either wakes the waiting readers.
 */
#include "core/history/page_check.h"

namespace history {

std::optional<PageCheck::Answer> PageCheck::Wait(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex);
    // The predicate is tested first, so an earlier answer or close returns at once.
    given.wait_for(lock, limit, [this] { return answer || closed; });
    return answer;
}

void PageCheck::Give(Answer now)
{
    {
        std::lock_guard lock(mutex);
        if (answer && answer->OfThePages() && !now.OfThePages())
            return;
        answer = std::move(now);
    }
    given.notify_all();
}

void PageCheck::Close()
{
    {
        std::lock_guard lock(mutex);
        closed = true;
    }
    given.notify_all();
}

}  // namespace history
