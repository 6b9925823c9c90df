// What a training needs from the world around it: the clocks, the sound, the
// blocking pause and History.db. The trainer hands its desktop one in; tests,
// tools and benchmarks hand in fakes, all in this one place.
#pragma once

#include "core/adaptive/letter_weights.h"
#include "core/history/history_store.h"
#include "core/history/training_log.h"
#include "core/training/sound_id.h"

#include <chrono>
#include <future>
#include <vector>

// How long a reader of History.db waits for the trainings ended so far to be
// written, so that what it reads counts them; they usually take a few
// milliseconds.
inline constexpr std::chrono::milliseconds WaitForEndedTrainings{1000};

class TrainingPlatform {
public:
    virtual ~TrainingPlatform();

    // Both clocks, for the times the history keeps.
    virtual history::Moment Now() = 0;
    // A real blocking pause: keys typed meanwhile wait in the queue.
    virtual void Pause(std::chrono::milliseconds length) = 0;
    // A sound, cutting the one still playing; played to its end before the
    // call returns when `toEnd`.
    virtual void Play(SoundId sound, bool toEnd) = 0;

    // Keeps a training that ended in History.db; returns at once.
    virtual void KeepTraining(history::TrainingRecord training) = 0;
    // Waits at most `limit` for the trainings kept so far to be written;
    // true when none is left.
    virtual bool WaitForHistory(std::chrono::milliseconds limit) = 0;
    // The user's letters over their recent judgements, read without holding
    // up the caller, after the trainings ended so far are written. The
    // answer may hold the history's error instead.
    virtual std::future<std::vector<LetterTally>> ReadLetterTallies(const Text& user) = 0;
    // Keeps how far the learner got in a text of History.db's (texts.id);
    // returns at once.
    virtual void KeepTextPosition(std::int64_t /*textId*/, std::int64_t /*position*/) {}
};

// A platform that keeps nothing, plays nothing and never pauses, with the
// system's clocks and no history: for tools and benchmarks that only drive
// the rules.
class OfflinePlatform : public TrainingPlatform {
public:
    history::Moment Now() override { return history::Moment::Now(); }
    void Pause(std::chrono::milliseconds) override {}
    void Play(SoundId, bool) override {}
    void KeepTraining(history::TrainingRecord) override {}
    bool WaitForHistory(std::chrono::milliseconds) override { return true; }
    std::future<std::vector<LetterTally>> ReadLetterTallies(const Text& user) override;
};
