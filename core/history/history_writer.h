// Writes finished trainings into History.db on a thread of its own, so that
// neither a key nor the end of a training waits for the disk or for another
// trainer's lock. The file is first opened by the first training written,
// long after start-up.
//
// The texts' and settings' store calls go through the same thread, in the
// order they were made, so a read sees every write asked for before it.
// Their callbacks run on the writer's thread: a window hands the result to
// its own thread, e.g. QMetaObject::invokeMethod(window, [=] { ... },
// Qt::QueuedConnection), with a QPointer where the window may be gone.
#pragma once

#include "core/history/history_store.h"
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
    // How long leaving the program waits for trainings still being written.
    static constexpr std::chrono::milliseconds ExitWait{3000};

    explicit HistoryWriter(std::string path = HistoryFileName);
    // Waits for the trainings submitted, at most ExitWait; store calls not
    // yet begun by then are dropped.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Queues the training and returns at once.
    void Submit(TrainingRecord training);

    // Waits until every training and store call submitted is done or given
    // up, at most `limit`; true when none is left.
    bool Flush(std::chrono::milliseconds limit);

    // Why the last training or store call could not be done; nothing when it was.
    std::optional<HistoryError> LastError() const;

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
