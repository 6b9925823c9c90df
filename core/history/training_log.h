// Turns the judged keys and the end of a training, as the rules report them,
// into the training's history record.
#pragma once

#include "core/history/history_store.h"
#include "core/training/trainer.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace history {

using TimePoint = std::chrono::system_clock::time_point;

// A reading of both clocks: the wall clock dates the training, the steady one
// times the keys, so that a clock set meanwhile gives no false intervals.
struct Moment {
    TimePoint wall;
    std::chrono::steady_clock::time_point steady;
    static Moment Now() { return {std::chrono::system_clock::now(), std::chrono::steady_clock::now()}; }
};

// ISO 8601 in local time with the offset: "2026-12-22T10:00:00+03:00".
std::string LocalIsoTime(TimePoint time);

class TrainingLog {
public:
    TrainingLog();

    // A JudgedKey step at `now`, judged at `level` under `options`, in a
    // training of `kind` (a level-course training without it). Keeps the key
    // in memory only: a key never waits for anything. The options and the
    // kind are taken from the training's first key; frequent sequences
    // ticked make a level-course training a `frequent` one.
    void Judged(const Effect& key, std::int32_t level, const Options& options, Moment now);
    void Judged(const Effect& key, std::int32_t level, const Options& options, const TrainingKind& kind, Moment now);

    // A RecordTraining step at `now`: the training of the keys judged since
    // the last one, under the user's name as it is at its end; nothing when
    // no key was judged.
    std::optional<TrainingRecord> Finish(const Effect& end, const Text& user, Moment now);

private:
    std::vector<Keystroke> keys;
    TimePoint started{};
    std::chrono::steady_clock::time_point previous{};
    std::int32_t levelStart = 1;
    std::int32_t levelEnd = 1;
    TrainingKind trainingKind;
    bool errorCorrection = false;
};

}  // namespace history
