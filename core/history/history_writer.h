// Writes finished trainings into History.db on a thread of its own, so that
// neither a key nor the end of a training waits for the disk or for another
// trainer's lock. The file is first opened by the first training written,
// long after start-up.
#pragma once

#include "core/history/history_store.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace history {

class HistoryWriter {
public:
    // How long leaving the program waits for trainings still being written.
    static constexpr std::chrono::milliseconds ExitWait{3000};

    explicit HistoryWriter(std::string path = HistoryFileName);
    // Waits for the trainings submitted, at most ExitWait.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Queues the training and returns at once.
    void Submit(TrainingRecord training);

    // Waits until every training submitted is written or given up, at most
    // `limit`; true when none is left.
    bool Flush(std::chrono::milliseconds limit);

    // Why the last training could not be written; nothing when it was.
    std::optional<HistoryError> LastError() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    std::thread thread;  // started by the first training
};

}  // namespace history
