// The line generator's pseudo-random numbers: a 64-bit linear congruential
// generator whose sequence is part of the trainer's behaviour.
#pragma once

#include <cstdint>

class Random {
public:
    void SeedRandom(std::uint32_t value);
    std::int32_t NextRandom();              // 0 .. 2^31 - 1
    std::int32_t RandomBelow(std::int32_t n);  // 0 .. n - 1; 0 without a draw for n == 0
    std::uint64_t State() const { return S; }

private:
    std::uint64_t S = 0;
};
