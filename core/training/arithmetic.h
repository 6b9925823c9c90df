// Speed and score in the 80-bit extended format: the integers (and the exact
// square of the count) converted exactly, the division first, the
// multiplication by 60 second, each rounded to nearest.
#pragma once

#include "core/text/number_format.h"

#include <cstdint>

// Both require elapsedSeconds != 0.
Extended SpeedValue(std::int32_t typedCount, std::int32_t elapsedSeconds);
Extended ScoreValue(std::int32_t typedCount, std::int32_t elapsedSeconds);

// Truncated toward zero, as the speed label and the record table keep them.
std::int64_t Truncate(Extended value);
