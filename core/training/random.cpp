/*
 * Steps a 64-bit state, with the type's wraparound as the modulus, and returns bits 32 to 62; the
 * same seed repeats the same draws.
 */
#include "core/training/random.h"

void Random::SeedRandom(std::uint32_t value)
{
    const std::uint32_t low = value * 22695477u + 1u;
    S = low;
}

std::int32_t Random::NextRandom()
{
    constexpr std::uint64_t Multiplier = (std::uint64_t{346} << 32) | 20021u;
    S = S * Multiplier + 1u;
    return static_cast<std::int32_t>((S >> 32) & 0x7FFFFFFFu);
}

std::int32_t Random::RandomBelow(std::int32_t n)
{
    if (n == 0)
        return 0;
    return NextRandom() % n;
}
