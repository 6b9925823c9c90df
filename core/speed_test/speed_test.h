// The standard speed test: a fixed time of copy typing on material the
// learner has not seen, counted in characters a minute with the errors
// deducted by a named rule, as typing examinations count.
//
// What counts:
// - a character is a correct keystroke: the text the learner typed;
// - an error is a wrong keystroke (with error correction on, the keys that
//   meet the marker are ignored by the rules, so one slip is one error);
// - a correction is a Backspace that erases a marker: neither a character
//   nor an error, and the error it corrects stays counted;
// - only keys judged before the time is up count; the clock starts at the
//   test's first judged key.
#pragma once

#include "core/text/text.h"
#include "core/training/trainer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace speed_test {

// The lengths a test can have.
inline constexpr std::array<std::int32_t, 4> TestMinutes{1, 3, 5, 10};
// The step of the speed series the result window charts.
inline constexpr std::int32_t SeriesStepSeconds = 10;

// What the test's lines are made of.
enum class Material {
    Words,  // real words
    Text,   // a passage of one of the learner's texts not typed yet
};

// How the net speed is found from the characters and the errors: each error
// costs `strokesPerError` characters, and the net never falls below zero.
struct NetRule {
    const char* nameUtf8;  // what the result window calls it: "экзаменационное" (правило)
    std::int32_t strokesPerError;
};
// The typing examinations' rule.
inline constexpr std::int32_t ExaminationStrokesPerError = 10;
inline constexpr NetRule ExaminationRule{"экзаменационное", ExaminationStrokesPerError};

// What a judged key was to the test.
enum class KeyKind { Character, Error, Correction };
// The kind of a JudgedKey step of the rules.
KeyKind KindOf(const Effect& judgedKey);

struct TestKey {
    std::int64_t ms = 0;  // since the test's first key
    KeyKind kind = KeyKind::Character;
};

struct TestCounts {
    std::int32_t characters = 0;
    std::int32_t errors = 0;
    std::int32_t corrections = 0;
    bool operator==(const TestCounts&) const = default;
};

struct TestScore {
    std::int32_t seconds = 0;  // the test's length
    TestCounts counts;
    // Characters a minute, truncated, as the trainer's speed is.
    std::int64_t grossPerMinute = 0;
    std::int64_t netPerMinute = 0;
    // Correct keys of all characters and errors, in tenths of a per cent,
    // truncated (99.96 % is 99.9, never a full 100.0); nothing without a key.
    std::optional<std::int32_t> accuracyTenths;
    bool operator==(const TestScore&) const = default;
};

// The figures of a test of `seconds` (> 0) with these counts, in exact
// integer arithmetic.
TestScore ScoreTest(std::int32_t seconds, const TestCounts& counts, const NetRule& rule = ExaminationRule);

// The counts of the keys judged within the first `seconds`.
TestCounts CountKeys(const std::vector<TestKey>& keys, std::int32_t seconds);

// Characters a minute in each step of SeriesStepSeconds of the test, in
// order: seconds / SeriesStepSeconds values (a last short step counts
// for its own length).
std::vector<std::int64_t> SpeedSeries(const std::vector<TestKey>& keys, std::int32_t seconds);

// An earlier test as the history keeps it.
struct StoredTest {
    std::string startedAt;  // ISO 8601 local time with offset
    std::int32_t seconds = 0;
    std::int32_t characters = 0;
    std::int32_t errors = 0;
};

// The learner's earlier tests beside the one just ended, by net speed.
struct EarlierTests {
    std::int32_t count = 0;
    std::int64_t bestNet = 0;
    std::int64_t lastNet = 0;     // the latest of them
    std::int64_t averageNet = 0;  // the mean of their net speeds, truncated
    bool operator==(const EarlierTests&) const = default;
};
// Of tests oldest first; rows with no length are left out.
EarlierTests SummariseTests(const std::vector<StoredTest>& oldestFirst, const NetRule& rule = ExaminationRule);

// "1:00", "9:59", "10:00".
Text CountdownText(std::int32_t secondsLeft);

// One test as it runs. The window (or the session) hands it each judged key
// with a steady clock's reading in milliseconds, and asks it at its timer's
// ticks how much time is left; it knows nothing of the lines.
class SpeedTestRun {
public:
    SpeedTestRun(std::int32_t minutes, Material material);

    std::int32_t Seconds() const { return seconds; }
    Material TestMaterial() const { return material; }

    // A JudgedKey step at `nowMs`; the first starts the clock. False when the
    // time was up already: the key does not count, and the test is over.
    bool Judged(const Effect& judgedKey, std::int64_t nowMs);

    bool Started() const { return startMs.has_value(); }
    bool TimeUp(std::int64_t nowMs) const;
    // The whole length until the first key, then down to 0, rounded up so
    // that "0:00" shows only when the time is up.
    std::int32_t SecondsLeft(std::int64_t nowMs) const;
    // Milliseconds from `nowMs` to the next change of SecondsLeft or to the
    // end, for a timer that should fire just then; nothing before the start.
    std::optional<std::int64_t> MsToNextChange(std::int64_t nowMs) const;

    const std::vector<TestKey>& Keys() const { return keys; }
    TestScore Score(const NetRule& rule = ExaminationRule) const;
    std::vector<std::int64_t> Series() const { return SpeedSeries(keys, seconds); }

private:
    std::int32_t seconds;
    Material material;
    std::optional<std::int64_t> startMs;
    std::vector<TestKey> keys;
};

// The rules' options for a test: the learner's own, without the error limit.
Options TestOptions(const Options& learners);

}  // namespace speed_test
