#include "core/history/history_writer.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iterator>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>
#include <sys/stat.h>

namespace history {

namespace {

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool IsLockOrDisk(HistoryError::Problem problem)
{
    using Problem = HistoryError::Problem;
    return problem == Problem::Locked || problem == Problem::Full || problem == Problem::ReadOnly ||
           problem == Problem::Unreadable;
}

// What standard error says of a History.db that does not take a training.
std::string Why(const HistoryError& error)
{
    using Problem = HistoryError::Problem;
    switch (error.What()) {
    case Problem::NotDatabase: return "it is not a database, or another program's database, and is left alone";
    case Problem::Damaged: return "it is damaged, and nothing more is written into it";
    case Problem::NewerSchema: return "it was written by a newer trainer";
    case Problem::Locked: return "another program keeps it locked";
    case Problem::Full: return "the disk is full";
    case Problem::ReadOnly: return "it or its folder may not be written";
    case Problem::Missing:
    case Problem::Unreadable: break;
    }
    return "it cannot be opened";
}

}  // namespace

// A training to write, or a store call.
struct HistoryWriter::Task {
    std::optional<TrainingRecord> training;
    StoreJob job;
    StoreFailure failed;
    bool create = false;
    bool checkAhead = false;
};

struct HistoryWriter::Shared {
    Shared(std::string path, std::chrono::milliseconds lockWait)
        : path(std::move(path)), waitingPath(WaitingPathFor(this->path)), lockWait(lockWait)
    {
    }

    void Run()
    {
        std::unique_lock lock(mutex);
        // Trainings left waiting by an earlier run go in first.
        WriteWaitingUnlocked(lock);
        for (;;) {
            const auto ready = [this] { return stopping || !queue.empty(); };
            if (RetriesOnItsOwn())
                changed.wait_for(lock, RetryEvery, ready);
            else
                changed.wait(lock, ready);
            if (queue.empty()) {
                if (stopping)
                    return;
                WriteWaitingUnlocked(lock);
                continue;
            }
            Task task = std::move(queue.front());
            queue.pop_front();
            if (task.checkAhead) {
                // Nobody waits for it: it is neither a training nor a call.
                checkingAhead = true;
                lock.unlock();
                CheckPagesAhead();
                lock.lock();
                checkingAhead = false;
                changed.notify_all();
                continue;
            }
            writing = true;
            if (task.training)
                inFlight = *task.training;
            lock.unlock();
            std::optional<HistoryError> failure = task.training ? Write(std::move(*task.training)) : Perform(task);
            lock.lock();
            inFlight.reset();
            writing = false;
            lastError = std::move(failure);
            changed.notify_all();
        }
    }

    // Counted as writing, so that leaving the program waits for it.
    void WriteWaitingUnlocked(std::unique_lock<std::mutex>& lock)
    {
        writing = true;
        lock.unlock();
        WriteWaiting();
        lock.lock();
        writing = false;
        changed.notify_all();
    }

    // Waiting trainings are retried by the clock only where the lock or the
    // disk may change by itself; a damaged or foreign file is looked at again
    // at the next training's end (a check reads the whole file).
    bool RetriesOnItsOwn() const
    {
        return (waitingInFile > 0 || !inMemory.empty()) && problem && IsLockOrDisk(problem->What());
    }

    std::optional<HistoryError> Write(TrainingRecord training)
    {
        // The older ones first, so that the file keeps the order they ended in.
        WriteWaiting();
        std::optional<HistoryError> failure;
        {
            std::lock_guard lock(mutex);
            if (!inMemory.empty() || (waitingInFile > 0 && problem))
                failure = problem;
        }
        if (!failure) {
            try {
                OpenStore();
                store->Add(training);
                SetProblem(std::nullopt);
                return std::nullopt;
            } catch (const HistoryError& error) {
                if (error.What() != HistoryError::Problem::Locked)
                    store.reset();
                SetProblem(error);
                failure = error;
            }
        }
        if (!failure)  // older ones wait in memory for a waiting file that failed
            failure = HistoryError(HistoryError::Problem::Unreadable, waitingPath + ": cannot be read");
        const bool kept = Park(std::move(training));
        std::fprintf(stderr, "stukotei: the training waits to be kept in %s: %s (%s); %s\n", path.c_str(),
                     Why(*failure).c_str(), failure->what(),
                     kept ? ("it is kept in " + waitingPath + " meanwhile").c_str()
                          : "it is kept in memory only, and lost if the program ends first");
        return failure;
    }

    // Puts a training among the waiting ones: into the waiting file where it
    // can be written, else into memory. True when in the file.
    bool Park(TrainingRecord training)
    {
        if (KeepWaiting({training}, lockWait) == 1) {
            std::lock_guard lock(mutex);
            ++waitingInFile;
            Publish();
            return true;
        }
        std::lock_guard lock(mutex);
        inMemory.push_back(std::move(training));
        Publish();
        return false;
    }

    // Writes trainings into the waiting file; returns how many went in.
    // Safe from any thread: every call has a connection of its own.
    std::size_t KeepWaiting(const std::vector<TrainingRecord>& trainings, std::chrono::milliseconds wait) const
    {
        std::size_t kept = 0;
        try {
            HistoryStore waiting(waitingPath, HistoryStore::Access::Write, wait);
            for (const TrainingRecord& training : trainings) {
                waiting.Add(training);
                ++kept;
            }
        } catch (const HistoryError& error) {
            std::fprintf(stderr, "stukotei: %s cannot be written either: %s\n", waitingPath.c_str(), error.what());
        }
        return kept;
    }

    // One waiting training into History.db; false, with the problem noted,
    // when it does not take it. A training may be there already (a run ended
    // between writing it and taking it from the waiting file): it is not
    // written twice.
    bool WriteOneWaiting(const TrainingRecord& training)
    {
        try {
            OpenStore();
            store->Add(training, HistoryStore::Duplicates::Skip);
            SetProblem(std::nullopt);
            return true;
        } catch (const HistoryError& error) {
            if (error.What() != HistoryError::Problem::Locked)
                store.reset();
            SetProblem(error);
            return false;
        }
    }

    // Moves the waiting trainings into History.db, oldest first, as far as it
    // takes them: those of the waiting file, then those in memory.
    void WriteWaiting()
    {
        std::int64_t written = 0;
        bool refused = false;
        if (!Exists(waitingPath)) {
            SetWaitingInFile(0);  // none left, or a trainer sharing the folder wrote them
        } else {
            std::unique_ptr<HistoryStore> waiting;
            std::vector<HistoryStore::Stored> stored;
            try {
                waiting = std::make_unique<HistoryStore>(waitingPath, HistoryStore::Access::Write, lockWait);
                stored = waiting->Trainings();
                SetWaitingInFile(static_cast<std::int64_t>(stored.size()));
                std::int64_t left = static_cast<std::int64_t>(stored.size());
                for (const HistoryStore::Stored& entry : stored) {
                    if (!WriteOneWaiting(entry.training)) {
                        refused = true;
                        break;
                    }
                    ++written;
                    waiting->Remove(entry.id);
                    SetWaitingInFile(--left);
                }
                if (!refused)
                    RemoveIfEmpty(*waiting);
            } catch (const HistoryError& error) {
                ReportWaitingFile(error);
            }
        }
        while (!refused) {
            std::optional<TrainingRecord> next;
            {
                std::lock_guard lock(mutex);
                if (inMemory.empty())
                    break;
                next = inMemory.front();
            }
            if (!WriteOneWaiting(*next))
                break;
            ++written;
            std::lock_guard lock(mutex);
            inMemory.pop_front();
            Publish();
        }
        if (written > 0)
            std::fprintf(stderr, "stukotei: %lld waiting training%s kept in %s\n", static_cast<long long>(written),
                         written == 1 ? " was" : "s were", path.c_str());
    }

    // Said once, not at every try.
    void ReportWaitingFile(const HistoryError& error)
    {
        if (error.what() == waitingFileMessage)
            return;
        waitingFileMessage = error.what();
        std::fprintf(stderr, "stukotei: the waiting trainings in %s cannot be read: %s\n", waitingPath.c_str(),
                     error.what());
    }

    // The waiting file goes once it is empty, under its own lock so that no
    // other trainer is adding to it meanwhile.
    void RemoveIfEmpty(HistoryStore& waiting)
    {
        if (sqlite3_exec(waiting.Handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
        Statement left(waiting, "SELECT count(*) FROM trainings");
        left.Step();
        const bool empty = left.Int(0) == 0;
        left.Reset();
        if (empty)
            ::unlink(waitingPath.c_str());
        sqlite3_exec(waiting.Handle(), "COMMIT", nullptr, nullptr, nullptr);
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

    // `wait`: how long the opening waits for another program's lock.
    void OpenStore(std::optional<std::chrono::milliseconds> wait = std::nullopt)
    {
        // Opened again after a failure: the file may have been mended
        // meanwhile. A file is checked before the first write into it.
        if (store)
            return;
        std::unique_ptr<HistoryStore> opened;
        try {
            opened = std::make_unique<HistoryStore>(path, HistoryStore::Access::Write, wait.value_or(lockWait),
                                                    CutShort{&cutShort, [this](sqlite3* open) { MayCut(open); }});
            opened->CheckIntegrity();
        } catch (const HistoryError& error) {
            pages->Give({error});
            throw;
        }
        pages->Give({});
        opened->CannotBeCutShort();
        sqlite3_busy_timeout(opened->Handle(), static_cast<int>(lockWait.count()));
        store = std::move(opened);
    }

    // The check of a file that is there, as the first write would make it;
    // a file that is not there yet is made by that write, new. Behind
    // another program's lock it gives up at once, leaving the check to that
    // write, so that leaving the program never waits for it.
    void CheckPagesAhead()
    {
        // Checked already: by a write, or by an earlier check ahead (a
        // damaged file is looked at again at the next training's end).
        if (const std::optional<PageCheck::Answer> known = pages->Wait(std::chrono::milliseconds(0));
            store || (known && known->OfThePages()))
            return;
        if (!Exists(path)) {
            pages->Give({});
            return;
        }
        try {
            OpenStore(CheckAheadLockWait);
        } catch (const HistoryError&) {
            // Told in Pages; a training is told of it when it is written.
        }
    }
    static constexpr std::chrono::milliseconds CheckAheadLockWait{200};

    // The store's connection while it may be cut short, or nothing.
    void MayCut(sqlite3* open)
    {
        std::lock_guard lock(mutex);
        checking = open;
        if (open && cutShort)
            sqlite3_interrupt(open);
    }

    // Leaving the program. `idle`: no training waits for the check ahead
    // going on (the file opened, an older one brought up to date, its pages
    // read), which is then cut short.
    void Stop(bool idle)
    {
        std::lock_guard lock(mutex);
        stopping = true;
        if (idle && checkingAhead) {
            cutShort = true;
            if (checking)
                sqlite3_interrupt(checking);
        }
        changed.notify_all();
    }

    std::int64_t WaitingCount() const
    {
        std::lock_guard lock(mutex);
        return waitingInFile + static_cast<std::int64_t>(inMemory.size());
    }

    void SetWaitingInFile(std::int64_t count)
    {
        std::lock_guard lock(mutex);
        if (waitingInFile != count) {
            waitingInFile = count;
            Publish();
        }
    }

    void SetProblem(std::optional<HistoryError> now)
    {
        std::lock_guard lock(mutex);
        const bool same = now.has_value() == problem.has_value() &&
                          (!now || (now->What() == problem->What() && std::string(now->what()) == problem->what()));
        problem = std::move(now);
        if (!same)
            Publish();
    }

    // With the mutex held.
    void Publish()
    {
        if (listener)
            listener(StateLocked());
    }

    State StateLocked() const
    {
        State state;
        state.inMemoryOnly = static_cast<std::int64_t>(inMemory.size());
        state.waiting = waitingInFile + state.inMemoryOnly;
        if (state.waiting > 0 || problem)
            state.problem = problem;
        return state;
    }

    const std::string path;
    const std::string waitingPath;
    const std::chrono::milliseconds lockWait;
    std::unique_ptr<HistoryStore> store;  // the thread's alone
    std::string waitingFileMessage;       // the thread's alone
    const std::shared_ptr<PageCheck> pages = std::make_shared<PageCheck>();
    std::atomic<bool> cutShort{false};    // leaving: the check ahead ends
    sqlite3* checking = nullptr;          // may be cut short; guarded by the mutex
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Task> queue;
    bool writing = false;
    bool checkingAhead = false;
    bool stopping = false;
    std::optional<HistoryError> lastError;
    // Guarded by the mutex:
    std::optional<TrainingRecord> inFlight;  // being written now
    std::deque<TrainingRecord> inMemory;     // waiting, not in the waiting file
    std::int64_t waitingInFile = 0;          // as last seen
    std::optional<HistoryError> problem;
    std::function<void(const State&)> listener;
};

HistoryWriter::HistoryWriter(std::string path, std::chrono::milliseconds lockWait)
    : shared(std::make_shared<Shared>(std::move(path), lockWait))
{
    // Trainings an earlier run left waiting are written now, off the start;
    // counted as writing from now, so that a Flush waits for them.
    if (Exists(shared->waitingPath)) {
        shared->writing = true;
        thread = std::thread([state = shared] { state->Run(); });
    }
}

HistoryWriter::~HistoryWriter()
{
    const bool idle = Finish(ExitWait);
    // Idle, the thread may still be checking the file ahead: for nobody now.
    shared->Stop(idle);
    shared->pages->Close();
    if (!thread.joinable())
        return;
    // A write stuck behind another trainer's lock is left to finish or to
    // end with the process; it holds the state it needs itself, and its
    // training waits in the waiting file as well.
    if (idle)
        thread.join();
    else
        thread.detach();
}

bool HistoryWriter::Finish(std::chrono::milliseconds limit)
{
    const bool idle = Flush(limit);
    std::vector<TrainingRecord> unwritten;
    {
        std::lock_guard lock(shared->mutex);
        // Nobody is left to hear a store call's answer.
        std::erase_if(shared->queue, [](const Task& task) { return !task.training; });
        // The oldest first: those already waiting in memory.
        unwritten.assign(std::make_move_iterator(shared->inMemory.begin()),
                         std::make_move_iterator(shared->inMemory.end()));
        shared->inMemory.clear();
        if (!idle) {
            // Behind a lock or a slow disk: what is not written yet waits in
            // the waiting file for the next start. Should the write going on
            // still get in, the next start sees it there and skips it.
            if (shared->inFlight)
                unwritten.push_back(*shared->inFlight);
            for (Task& task : shared->queue)
                unwritten.push_back(std::move(*task.training));
            shared->queue.clear();
        }
    }
    if (unwritten.empty())
        return idle;
    const std::size_t kept = shared->KeepWaiting(unwritten, WaitingFileWait);
    if (kept > 0)
        std::fprintf(stderr, "stukotei: %zu training%s wait%s in %s to be kept in %s at the next start\n", kept,
                     kept == 1 ? "" : "s", kept == 1 ? "s" : "", shared->waitingPath.c_str(), shared->path.c_str());
    if (kept < unwritten.size())
        std::fprintf(stderr, "stukotei: %zu training%s not kept in %s\n", unwritten.size() - kept,
                     unwritten.size() - kept == 1 ? " was" : "s were", shared->path.c_str());
    std::lock_guard lock(shared->mutex);
    // Should the program go on after all, the rest still waits in memory.
    shared->inMemory.insert(shared->inMemory.begin(), std::make_move_iterator(unwritten.begin() + kept),
                            std::make_move_iterator(unwritten.end()));
    shared->waitingInFile += static_cast<std::int64_t>(kept);
    shared->Publish();
    return idle;
}

void HistoryWriter::Queue(Task task)
{
    std::lock_guard lock(shared->mutex);
    shared->queue.push_back(std::move(task));
    if (!thread.joinable())
        thread = std::thread([state = shared] { state->Run(); });
    shared->changed.notify_all();
}

void HistoryWriter::CheckAhead()
{
    Task task;
    task.checkAhead = true;
    Queue(std::move(task));
}

std::shared_ptr<const PageCheck> HistoryWriter::Pages() const { return shared->pages; }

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

HistoryWriter::State HistoryWriter::CurrentState() const
{
    std::lock_guard lock(shared->mutex);
    return shared->StateLocked();
}

void HistoryWriter::OnStateChange(std::function<void(const State&)> listener)
{
    std::lock_guard lock(shared->mutex);
    shared->listener = std::move(listener);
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
