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

// Which form a Russian noun takes after a count: "1 раз", "21 раз" (One),
// "2 раза", "24 раза" (Few), "5 раз", "12 раз", "111 раз" (Many); the tens
// 11 to 14 always take Many.
enum class PluralForm { One, Few, Many };
PluralForm RussianPluralForm(std::int64_t count);
