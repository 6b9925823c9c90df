/*
 * Turns a count and a time in seconds into characters per minute and into the squared count per
 * minute: 90 characters in 60 seconds give 90 and 8100.
 */
#include "core/training/arithmetic.h"

Extended SpeedValue(std::int32_t typedCount, std::int32_t elapsedSeconds)
{
    const Extended quotient = Extended(typedCount) / Extended(elapsedSeconds);
    return quotient * 60;
}

Extended ScoreValue(std::int32_t typedCount, std::int32_t elapsedSeconds)
{
    const Extended square = Extended(typedCount) * Extended(typedCount);  // exact below 2^64
    const Extended quotient = square / Extended(elapsedSeconds);
    return quotient * 60;
}

std::int64_t Truncate(Extended value)
{
    return static_cast<std::int64_t>(value);
}
