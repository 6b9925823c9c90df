#pragma once

#include "core/text/text.h"

#include <cstdint>

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "speed and score are defined in the 80-bit extended format");

using Extended = long double;

// Plain decimal text of an integer, as every counter label shows it.
Text IntToStr(std::int64_t value);

// The score pattern "# ##0": rounded half away from zero (looking at the
// value's 18 significant digits), then a space before the last three digits,
// also when there are fewer than four.
Text FormatScore(Extended value);
