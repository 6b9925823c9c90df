// The chart of a test's speed, ten seconds a point: one builder for the
// window and the sheet, so that both show the same.
#pragma once

#include <cstdint>
#include <vector>

class QChart;

// A new chart (the caller owns it) of characters a minute over the test's
// seconds, each point at the end of its step.
QChart* MakeSpeedChart(const std::vector<std::int64_t>& series, std::int32_t seconds);
