// What the statistics chart draws for a period: each training as a point
// while the chart can show them apart, else one point a day, a week or a
// month with its mean and spread, so that years of training read as progress.
#pragma once

#include "core/history/statistics.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace history {

enum class ChartPeriod { Week, Month, Everything };
// The days a period counts back from now; none for all the time.
std::optional<int> PeriodDays(ChartPeriod period);

// Trainings in the moving average of the speed.
inline constexpr std::size_t AverageWindow = 10;
// Above this many trainings in the chart they are grouped: about one point
// for every three pixels of the chart at its least width.
inline constexpr std::size_t MaxChartPoints = 200;

enum class Grouping { Training, Day, Week, Month };

struct ChartPoint {
    std::int64_t unix = 0;  // the training's start, or the mean start of the group's trainings
    double speed = 0;       // the training's speed, or the group's mean
    double errors = 0;
    // The middle half of the group's speeds, from the lower to the upper
    // quartile; a training alone spans its own speed.
    double speedLow = 0, speedHigh = 0;
    // The moving average at the training, or at the group's last one: over
    // the user's whole history, so that a training has the same average in
    // every period.
    double averageSpeed = 0;
    int trainings = 1;
};

struct ChartPoints {
    Grouping grouping = Grouping::Training;
    std::vector<ChartPoint> points;
};

// The chart of `history` (the user's trainings, oldest first, as
// TrainingPoints reads them) for `period`. A period ends at `nowUnix`: a
// training dated later (a clock that was wrong) counts in all the time only.
// Days, weeks (from Monday) and months are those of the local time zone.
ChartPoints ChartOf(const std::vector<TrainingPoint>& history, ChartPeriod period, std::int64_t nowUnix,
                    std::size_t maxPoints = MaxChartPoints);

}  // namespace history
