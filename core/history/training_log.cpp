/*
 * Gathers one training at a time. Judged appends each key with the time since the key before it,
 * and the first key also fixes the start, the mode and the error correction option. Finish joins
 * what was gathered with the totals of the end step and empties the key list. That list being
 * empty is the sign that no training has begun, so both methods test it first.
 */
#include "core/history/training_log.h"

#include "core/records/record_table.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace history {

namespace {
constexpr std::size_t KeysKeptInPlace = 8192;  // a long training's keys without a reallocation
}

std::string LocalIsoTime(TimePoint time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    // In minutes, with the sign printed apart: -12600 seconds give -210, whose absolute value
    // splits into 3 and 30, printed as -03:30.
    const long offset = local.tm_gmtoff / 60;
    const long hours = (offset < 0 ? -offset : offset) / 60;
    const long minutes = (offset < 0 ? -offset : offset) % 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  hours, minutes);
    return text;
}

TrainingLog::TrainingLog() { keys.reserve(KeysKeptInPlace); }

void TrainingLog::Judged(const Effect& key, std::int32_t level, const Options& options, Moment now)
{
    Judged(key, level, options, TrainingKind{}, now);
}

void TrainingLog::Judged(const Effect& key, std::int32_t level, const Options& options, const TrainingKind& kind,
                         Moment now)
{
    // The first key has no key before it, so its interval stays 0.
    std::int32_t ms = 0;
    if (keys.empty()) {
        started = now.wall;
        levelStart = level;
        trainingKind = kind;
        if (kind.mode == TrainingMode::Letters && options.frequentSequences)
            trainingKind.mode = TrainingMode::Frequent;
        errorCorrection = options.errorCorrection;
    } else {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now.steady - previous).count();
        // Clamped before narrowing, so a pause of nearly 25 days or longer stores the maximum
        // instead of wrapping.
        ms = static_cast<std::int32_t>(
            std::clamp<long long>(elapsed, 0, std::numeric_limits<std::int32_t>::max()));
    }
    previous = now.steady;
    levelEnd = level;
    keys.push_back({key.expected, key.typed, ms, key.correct});
}

std::optional<TrainingRecord> TrainingLog::Finish(const Effect& end, const Text& user, Moment now)
{
    if (keys.empty())
        return std::nullopt;
    TrainingRecord training;
    training.user = user;
    training.startedAt = LocalIsoTime(started);
    training.endedAt = LocalIsoTime(now.wall);
    training.seconds = end.totals.elapsedSeconds;
    training.typed = end.totals.typedCount;
    training.errors = end.totals.errorCount;
    // The numbers the record table would show for the same training.
    if (const std::optional<TRecord> result = ResultOf(user, training.typed, training.seconds)) {
        training.speed = result->Speed;
        training.score = result->Score;
    }
    training.levelStart = levelStart;
    training.levelEnd = levelEnd;
    training.kind = trainingKind;
    training.errorCorrection = errorCorrection;
    training.reason = end.reason;
    training.keys = std::move(keys);
    // The buffer went to the record, so the list is emptied explicitly and gets new room before
    // the next training's first key.
    keys = {};
    keys.reserve(KeysKeptInPlace);
    return training;
}

}  // namespace history
