/*
 * Turns a timed run of judged keys into speed and accuracy figures. SpeedTestRun stamps each key
 * with the milliseconds since the first one and stores it; CountKeys and SpeedSeries read that
 * list, and ScoreTest works out the figures from the counts. SummariseTests puts stored tests
 * through the same ScoreTest, so old and new results compare fairly under one rule. No clock is
 * read here: the caller passes the time in, and the readings given to one run must come from the
 * same clock.
 */
#include "core/speed_test/speed_test.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace speed_test {

// The expected key is looked at before `correct`, so an expected Backspace is a Correction
// whatever the verdict on it.
KeyKind KindOf(const Effect& judgedKey)
{
    // Lines never hold a Backspace: one asked for is the marker's.
    if (judgedKey.expected == KeyBackspace)
        return KeyKind::Correction;
    return judgedKey.correct ? KeyKind::Character : KeyKind::Error;
}

namespace {

// Per minute over `seconds`, truncated; exact in integers.
std::int64_t PerMinute(std::int64_t count, std::int32_t seconds) { return count * 60 / seconds; }

}  // namespace

// For 180 seconds, 900 characters, 12 errors and 10 strokes per error: gross is 900 * 60 / 180 =
// 300, net is (900 - 120) * 60 / 180 = 260, and accuracy is 900000 / 912 = 986, that is 98.6 %.
TestScore ScoreTest(std::int32_t seconds, const TestCounts& counts, const NetRule& rule)
{
    // PerMinute divides by the length, so zero must not get past here.
    if (seconds <= 0)
        throw std::invalid_argument("a speed test has a length");
    TestScore score;
    score.seconds = seconds;
    score.counts = counts;
    score.grossPerMinute = PerMinute(counts.characters, seconds);
    // The deduction is made on the count, before the rate is taken, so the net is truncated only
    // once. 40 characters with 5 errors at 10 strokes would give -10 and become 0.
    const std::int64_t net =
        std::max<std::int64_t>(0, std::int64_t{counts.characters} - std::int64_t{rule.strokesPerError} * counts.errors);
    score.netPerMinute = PerMinute(net, seconds);
    const std::int64_t judged = std::int64_t{counts.characters} + counts.errors;
    // With no character and no error there is nothing to divide by, and the accuracy stays empty.
    // Corrections play no part in it.
    if (judged > 0)
        score.accuracyTenths = static_cast<std::int32_t>(std::int64_t{counts.characters} * 1000 / judged);
    return score;
}

TestCounts CountKeys(const std::vector<TestKey>& keys, std::int32_t seconds)
{
    TestCounts counts;
    const std::int64_t endMs = std::int64_t{seconds} * 1000;
    for (const TestKey& key : keys) {
        // The end itself is outside, as in TimeUp: in a 60-second test a key at 59999 ms counts
        // and one at 60000 ms does not.
        if (key.ms >= endMs)
            continue;
        switch (key.kind) {
        case KeyKind::Character: ++counts.characters; break;
        case KeyKind::Error: ++counts.errors; break;
        case KeyKind::Correction: ++counts.corrections; break;
        }
    }
    return counts;
}

std::vector<std::int64_t> SpeedSeries(const std::vector<TestKey>& keys, std::int32_t seconds)
{
    if (seconds <= 0)
        return {};
    // Rounded up, so a length of 65 seconds gives 7 steps, the last of them 5 seconds long.
    const std::int32_t steps = (seconds + SeriesStepSeconds - 1) / SeriesStepSeconds;
    std::vector<std::int64_t> characters(static_cast<std::size_t>(steps), 0);
    const std::int64_t endMs = std::int64_t{seconds} * 1000;
    for (const TestKey& key : keys) {
        // These bounds also keep the index below within the vector.
        if (key.kind != KeyKind::Character || key.ms < 0 || key.ms >= endMs)
            continue;
        ++characters[static_cast<std::size_t>(key.ms / (SeriesStepSeconds * 1000))];
    }
    std::vector<std::int64_t> series;
    series.reserve(characters.size());
    for (std::int32_t step = 0; step < steps; ++step) {
        // A short last step is divided by its own length; 10 characters in 5 seconds show as 120,
        // not 60.
        const std::int32_t length = std::min(SeriesStepSeconds, seconds - step * SeriesStepSeconds);
        series.push_back(PerMinute(characters[static_cast<std::size_t>(step)], length));
    }
    return series;
}

EarlierTests SummariseTests(const std::vector<StoredTest>& oldestFirst, const NetRule& rule)
{
    EarlierTests summary;
    std::int64_t sum = 0;
    for (const StoredTest& test : oldestFirst) {
        // ScoreTest throws on such a length, so the row has to be skipped before the call.
        if (test.seconds <= 0)
            continue;
        // The corrections are given as 0 because the net speed does not depend on them.
        const std::int64_t net = ScoreTest(test.seconds, {test.characters, test.errors, 0}, rule).netPerMinute;
        // The first counted test sets the best.
        summary.bestNet = summary.count == 0 ? net : std::max(summary.bestNet, net);
        // Overwritten on each pass, so it is the latest test only if the input really is oldest
        // first.
        summary.lastNet = net;
        sum += net;
        ++summary.count;
    }
    if (summary.count > 0)
        summary.averageNet = sum / summary.count;
    return summary;
}

// 65 gives "1:05", and a negative time shows as "0:00".
Text CountdownText(std::int32_t secondsLeft)
{
    secondsLeft = std::max(secondsLeft, 0);
    const std::int32_t rest = secondsLeft % 60;
    return std::to_string(secondsLeft / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

SpeedTestRun::SpeedTestRun(std::int32_t minutes, Material material) : seconds(minutes * 60), material(material)
{
    if (std::find(TestMinutes.begin(), TestMinutes.end(), minutes) == TestMinutes.end())
        throw std::invalid_argument("a speed test lasts 1, 3, 5 or 10 minutes");
    // Ten minutes at a fast typist's pace; more only grows the vector.
    keys.reserve(6000);
}

bool SpeedTestRun::Judged(const Effect& judgedKey, std::int64_t nowMs)
{
    // The first key starts the clock and is stored at 0 ms; later ones are checked against the end
    // before they are stored.
    if (!startMs)
        startMs = nowMs;
    else if (TimeUp(nowMs))
        return false;
    keys.push_back({nowMs - *startMs, KindOf(judgedKey)});
    return true;
}

bool SpeedTestRun::TimeUp(std::int64_t nowMs) const
{
    return startMs && nowMs - *startMs >= std::int64_t{seconds} * 1000;
}

std::int32_t SpeedTestRun::SecondsLeft(std::int64_t nowMs) const
{
    if (!startMs)
        return seconds;
    const std::int64_t leftMs = std::int64_t{seconds} * 1000 - (nowMs - *startMs);
    if (leftMs <= 0)
        return 0;
    // 59001 ms left shows as 60 and 59000 ms as 59. The cap keeps the result within the test's
    // length even if `nowMs` is earlier than the start.
    return static_cast<std::int32_t>(std::min<std::int64_t>((leftMs + 999) / 1000, seconds));
}

std::optional<std::int64_t> SpeedTestRun::MsToNextChange(std::int64_t nowMs) const
{
    if (!startMs)
        return std::nullopt;
    const std::int64_t leftMs = std::int64_t{seconds} * 1000 - (nowMs - *startMs);
    if (leftMs <= 0)
        return 0;
    // SecondsLeft rounds up, so it changes when a whole second is reached: with 59001 ms left that
    // is in 1 ms, and with exactly 59000 ms left in a full 1000.
    const std::int64_t intoSecond = leftMs % 1000;
    return intoSecond == 0 ? 1000 : intoSecond;
}

TestScore SpeedTestRun::Score(const NetRule& rule) const { return ScoreTest(seconds, CountKeys(keys, seconds), rule); }

Options TestOptions(const Options& learners)
{
    // A copy, so the learner's own options keep their limit.
    Options options = learners;
    options.errorLimit = std::numeric_limits<std::int32_t>::max();
    return options;
}

}  // namespace speed_test
