#include "core/history/history_writer.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <sys/stat.h>

namespace history {

namespace {
// A lock held longer than the busy timeout is waited for again this often.
constexpr int WritesWhileLocked = 3;

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}
}  // namespace

// A training to write, or a store call.
struct HistoryWriter::Task {
    std::optional<TrainingRecord> training;
    StoreJob job;
    StoreFailure failed;
    bool create = false;
};

struct HistoryWriter::Shared {
    explicit Shared(std::string path) : path(std::move(path)) {}

    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            Task task = std::move(queue.front());
            queue.pop_front();
            writing = true;
            lock.unlock();
            std::optional<HistoryError> failure = task.training ? Write(*task.training) : Perform(task);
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
                OpenStore();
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

    std::optional<HistoryError> Perform(const Task& task)
    {
        try {
            if (!store && !task.create && !Exists(path))
                throw HistoryError(HistoryError::Problem::Missing, path + ": no such file");
            OpenStore();
            task.job(*store);
            return std::nullopt;
        } catch (const HistoryError& error) {
            if (error.What() != HistoryError::Problem::Locked)
                store.reset();
            if (task.failed)
                task.failed(error);
            if (error.What() == HistoryError::Problem::Missing)
                return std::nullopt;  // nothing stored yet is no fault
            return error;
        }
    }

    void OpenStore()
    {
        // Opened again after a failure: the file may have been mended meanwhile.
        if (!store)
            store = std::make_unique<HistoryStore>(path, HistoryStore::Access::Write);
    }

    const std::string path;
    std::unique_ptr<HistoryStore> store;  // the thread's alone
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Task> queue;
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
        // Nobody is left to hear a store call's answer.
        std::erase_if(shared->queue, [](const Task& task) { return !task.training; });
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

void HistoryWriter::Queue(Task task)
{
    std::lock_guard lock(shared->mutex);
    shared->queue.push_back(std::move(task));
    if (!thread.joinable())
        thread = std::thread([state = shared] { state->Run(); });
    shared->changed.notify_all();
}

void HistoryWriter::Submit(TrainingRecord training)
{
    Task task;
    task.training = std::move(training);
    Queue(std::move(task));
}

void HistoryWriter::Post(StoreJob job, StoreFailure failed, bool create)
{
    Queue(Task{std::nullopt, std::move(job), std::move(failed), create});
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

namespace {
// A store call's failure on standard error, as a training's is.
void Report(const char* what, const HistoryError& error)
{
    if (error.What() != HistoryError::Problem::Missing)
        std::fprintf(stderr, "stukotei: %s: %s\n", what, error.what());
}
}  // namespace

void HistoryWriter::RememberText(TextToRemember text, std::function<void(std::optional<TextPlace>)> done)
{
    auto answer = std::make_shared<decltype(done)>(std::move(done));
    Post([text = std::move(text), answer](HistoryStore& store) { (*answer)(history::RememberText(store, text)); },
         [answer](const HistoryError& error) {
             Report("the text was not remembered in History.db", error);
             (*answer)(std::nullopt);
         },
         true);
}

void HistoryWriter::SaveTextPosition(std::int64_t textId, std::int64_t position)
{
    Post([=](HistoryStore& store) { history::SaveTextPosition(store, textId, position); },
         [](const HistoryError& error) { Report("the place in the text was not kept in History.db", error); }, true);
}

void HistoryWriter::ReadUserTexts(Text user, std::function<void(std::vector<StoredText>)> done)
{
    auto answer = std::make_shared<decltype(done)>(std::move(done));
    Post([user = std::move(user), answer](HistoryStore& store) { (*answer)(UserTexts(store, user)); },
         [answer](const HistoryError& error) {
             Report("the texts could not be read from History.db", error);
             (*answer)({});
         },
         false);
}

void HistoryWriter::SetUserSetting(Text user, std::string key, std::string value)
{
    Post([user = std::move(user), key = std::move(key), value = std::move(value)](HistoryStore& store) {
        history::SetUserSetting(store, user, key, value);
    },
         [](const HistoryError& error) { Report("the setting was not kept in History.db", error); }, true);
}

void HistoryWriter::EraseUserSetting(Text user, std::string key)
{
    Post([user = std::move(user), key = std::move(key)](HistoryStore& store) {
        history::EraseUserSetting(store, user, key);
    },
         [](const HistoryError& error) { Report("the setting was not kept in History.db", error); }, false);
}

void HistoryWriter::ReadUserSetting(Text user, std::string key, std::function<void(std::optional<std::string>)> done)
{
    auto answer = std::make_shared<decltype(done)>(std::move(done));
    Post([user = std::move(user), key = std::move(key), answer](HistoryStore& store) {
        (*answer)(UserSetting(store, user, key));
    },
         [answer](const HistoryError& error) {
             Report("the setting could not be read from History.db", error);
             (*answer)(std::nullopt);
         },
         false);
}

}  // namespace history
