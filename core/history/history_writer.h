// Writes finished trainings into History.db on a thread of its own, so that
// neither a key nor the end of a training waits for the disk or for another
// trainer's lock. The file is first opened to be checked once the trainer's
// first window is up (CheckAhead), else by the first training written.
//
// The texts' and settings' store calls go through the same thread, in the
// order they were made, so a read sees every write asked for before it.
// Their callbacks run on the writer's thread: a window hands the result to
// its own thread, e.g. QMetaObject::invokeMethod(window, [=] { ... },
// Qt::QueuedConnection), with a QPointer where the window may be gone.
//
// A training History.db cannot take now (locked, a full disk, a read-only or
// damaged file, another program's database) waits: in History-waiting.db
// beside it where that can be written, else in memory. It is written at the
// next training's end, at the next start, and every little while the lock
// or the disk may have changed, and the state says how many wait and why.
// The file's integrity is checked once before the run's first write, or
// ahead of it (CheckAhead), and the answer is kept for readers (Pages).
#pragma once

#include "core/history/history_store.h"
#include "core/history/page_check.h"
#include "core/history/texts.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace history {

class HistoryWriter {
public:
    // How long leaving the program waits for trainings still being written;
    // what is still not written then is put among the waiting ones.
    static constexpr std::chrono::milliseconds ExitWait{3000};
    // How long that may wait for History-waiting.db (another trainer writing it).
    static constexpr std::chrono::milliseconds WaitingFileWait{1000};
    // How often waiting trainings are tried again while nothing else happens.
    static constexpr std::chrono::seconds RetryEvery{20};

    // `lockWait`: how long a write waits for another program's lock before
    // the training is put among the waiting ones.
    explicit HistoryWriter(std::string path = HistoryFileName,
                           std::chrono::milliseconds lockWait = std::chrono::milliseconds(BusyTimeoutMs));
    // Finish(ExitWait), then the thread ends (or, behind a lock, is left to
    // end with the process).
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Queues the training and returns at once.
    void Submit(TrainingRecord training);

    // Waits until every training and store call submitted is done or given
    // up, at most `limit`; true when none is left.
    bool Flush(std::chrono::milliseconds limit);

    // For leaving the program (the destructor does it; call it where the
    // process ends without destructors): waits at most `limit`, then puts
    // every training not yet written among the waiting ones in the waiting
    // file, waiting at most WaitingFileWait for it, and drops the store
    // calls not begun. True when the writer was idle within `limit`.
    bool Finish(std::chrono::milliseconds limit);

    // Why the last training or store call could not be done; nothing when it was.
    std::optional<HistoryError> LastError() const;

    struct State {
        std::int64_t waiting = 0;  // trainings ended but not yet in History.db
        // Of those, the ones that are in memory only: History-waiting.db
        // could not be written either, and they are lost when the program ends.
        std::int64_t inMemoryOnly = 0;
        // Why History.db does not take them; nothing while it does.
        std::optional<HistoryError> problem;
    };
    State CurrentState() const;
    // Called on the writer's thread, with the writer's lock held (so it must
    // not call the writer), whenever the state changes.
    void OnStateChange(std::function<void(const State&)> listener);

    // Checks every page of History.db now, on the writer's thread, rather
    // than in front of the run's first write; the trainer asks for it once
    // its first window is on the screen. Where there is no file yet nothing
    // is made; where the pages have been checked already, nothing is done.
    // Neither Flush nor leaving the program waits for the check: the
    // trainer leaving cuts it short.
    void CheckAhead();
    // What the check found, as soon as it has; kept by any thread as long as
    // it likes.
    std::shared_ptr<const PageCheck> Pages() const;

    // Runs `job` on the writer's thread after everything submitted before
    // it, with History.db open for writing. Without `create`, a missing file
    // is not made: `failed` gets a Missing error instead. `failed` also gets
    // the error of a file that cannot be used or of a job that throws one.
    using StoreJob = std::function<void(HistoryStore&)>;
    using StoreFailure = std::function<void(const HistoryError&)>;
    void Post(StoreJob job, StoreFailure failed, bool create);

    // The store calls of texts.h through the writer. `done` gets nothing
    // (or no texts) when History.db is missing or cannot be used.
    void RememberText(TextToRemember text, std::function<void(std::optional<TextPlace>)> done);
    void SaveTextPosition(std::int64_t textId, std::int64_t position);
    void ReadUserTexts(Text user, std::function<void(std::vector<StoredText>)> done);
    void SetUserSetting(Text user, std::string key, std::string value);
    void EraseUserSetting(Text user, std::string key);
    void ReadUserSetting(Text user, std::string key, std::function<void(std::optional<std::string>)> done);

private:
    struct Shared;
    struct Task;
    void Queue(Task task);
    std::shared_ptr<Shared> shared;
    std::thread thread;  // started by the first training or store call
};

}  // namespace history
