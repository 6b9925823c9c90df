#include "core/history/history_writer.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

namespace history {

namespace {
// A lock held longer than the busy timeout is waited for again this often.
constexpr int WritesWhileLocked = 3;
}

struct HistoryWriter::Shared {
    explicit Shared(std::string path) : path(std::move(path)) {}

    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            TrainingRecord training = std::move(queue.front());
            queue.pop_front();
            writing = true;
            lock.unlock();
            std::optional<HistoryError> failure = Write(training);
            lock.lock();
            writing = false;
            lastError = std::move(failure);
            changed.notify_all();
        }
    }

    std::optional<HistoryError> Write(const TrainingRecord& training)
    {
        std::optional<HistoryError> failure;
        for (int attempt = 0; attempt < WritesWhileLocked; ++attempt) {
            try {
                // Opened again after a failure: the file may have been mended meanwhile.
                if (!store)
                    store = std::make_unique<HistoryStore>(path, HistoryStore::Access::Write);
                store->Add(training);
                return std::nullopt;
            } catch (const HistoryError& error) {
                failure = error;
                if (error.What() != HistoryError::Problem::Locked)
                    store.reset();
                std::fprintf(stderr, "stukotei: the training was not kept in %s: %s\n", path.c_str(), error.what());
                if (error.What() != HistoryError::Problem::Locked)
                    break;
            }
        }
        return failure;
    }

    const std::string path;
    std::unique_ptr<HistoryStore> store;  // the thread's alone
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<TrainingRecord> queue;
    bool writing = false;
    bool stopping = false;
    std::optional<HistoryError> lastError;
};

HistoryWriter::HistoryWriter(std::string path) : shared(std::make_shared<Shared>(std::move(path))) {}

HistoryWriter::~HistoryWriter()
{
    const bool idle = Flush(ExitWait);
    {
        std::lock_guard lock(shared->mutex);
        shared->stopping = true;
        shared->changed.notify_all();
    }
    if (!thread.joinable())
        return;
    // A write stuck behind another trainer's lock is left to finish or to
    // end with the process; it holds the state it needs itself.
    if (idle)
        thread.join();
    else
        thread.detach();
}

void HistoryWriter::Submit(TrainingRecord training)
{
    std::lock_guard lock(shared->mutex);
    shared->queue.push_back(std::move(training));
    if (!thread.joinable())
        thread = std::thread([state = shared] { state->Run(); });
    shared->changed.notify_all();
}

bool HistoryWriter::Flush(std::chrono::milliseconds limit)
{
    std::unique_lock lock(shared->mutex);
    return shared->changed.wait_for(lock, limit, [this] { return shared->queue.empty() && !shared->writing; });
}

std::optional<HistoryError> HistoryWriter::LastError() const
{
    std::lock_guard lock(shared->mutex);
    return shared->lastError;
}

}  // namespace history
