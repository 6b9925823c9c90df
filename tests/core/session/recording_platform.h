// The platform the session's tests hand in: it keeps what the session hands
// over (the trainings, a text's place, the daily goal), answers History.db's
// questions at once from what the test put in, and plays and pauses nothing.
// A test whose clock moves, or that answers the letters' tallies itself,
// overrides Now or ReadLetterTallies.
#pragma once

#include "core/session/platform.h"

#include <future>
#include <utility>
#include <vector>

class RecordingPlatform : public TrainingPlatform {
public:
    history::Moment Now() override { return history::Moment::Now(); }
    void Pause(std::chrono::milliseconds) override {}
    void Play(SoundId, bool) override {}
    void KeepTraining(history::TrainingRecord training) override { kept.push_back(std::move(training)); }
    bool WaitForHistory(std::chrono::milliseconds) override { return true; }
    std::future<std::vector<LetterTally>> ReadLetterTallies(const Text&) override
    {
        return Answered(std::vector<LetterTally>{});
    }
    void KeepTextPosition(std::int64_t textId, std::int64_t position) override { positions.push_back({textId, position}); }
    std::future<std::vector<speed_test::StoredTest>> ReadTests(const Text& user) override
    {
        testsAskedFor.push_back(user);
        return Answered(earlierTests);
    }
    std::future<DailyPractice> ReadDailyPractice(const Text&, practice_days::Day day) override
    {
        return Answered(DailyPractice{goalMinutes, day, secondsToday});
    }
    void KeepDailyGoal(const Text& user, std::int32_t minutes) override { goalsKept.push_back({user, minutes}); }

    // What the session handed over.
    std::vector<history::TrainingRecord> kept;
    std::vector<std::pair<std::int64_t, std::int64_t>> positions;  // texts.id, position
    std::vector<std::pair<Text, std::int32_t>> goalsKept;
    std::vector<Text> testsAskedFor;
    // What History.db answers.
    std::vector<speed_test::StoredTest> earlierTests;
    std::int32_t goalMinutes = 0;  // none
    std::int64_t secondsToday = 0;

protected:
    template <typename T>
    static std::future<T> Answered(T value)
    {
        std::promise<T> answer;
        answer.set_value(std::move(value));
        return answer.get_future();
    }
};
