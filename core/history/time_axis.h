// The time axis of the statistics chart: its range and the ticks along it,
// at whole local days, hours or minutes, labelled so that no two read alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace history {

struct TimeTick {
    std::int64_t unix = 0;  // seconds since 1970 UTC
    std::string label;      // local time: "22.12", "22.12.26", "14:30", "22.12 14:30", "12.2026", "2026"
};

struct TimeAxis {
    std::int64_t fromUnix = 0;
    std::int64_t toUnix = 0;
    std::vector<TimeTick> ticks;  // in order, within the range, at most MaxTimeTicks
    std::string title;            // the one date of ticks that are times of that day ("22.12.2026"), else ""
};

// As many labels as fit under the chart at its smallest without crowding.
inline constexpr int MaxTimeTicks = 8;

// The axis for trainings begun from `firstUnix` to `lastUnix`. A period of
// `periodDays` spans those days up to `nowUnix` whatever the trainings (a
// training dated later is none of the period's);
// without one the axis spans the trainings, padded, and within one day shows
// the times of that day. Local time as the process's time zone tells it.
TimeAxis ChartTimeAxis(std::optional<int> periodDays, std::int64_t nowUnix, std::int64_t firstUnix,
                       std::int64_t lastUnix);

}  // namespace history
