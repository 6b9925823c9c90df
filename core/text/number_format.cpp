#include "core/text/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

Text IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

Text FormatScore(Extended value)
{
    // Round as the decimal form of 18 significant digits reads, so that a
    // value a hair below a half (1999.99999999999999989) still rounds up.
    char decimal[64];
    std::snprintf(decimal, sizeof decimal, "%.17Le", value);
    const Extended rounded = std::roundl(std::strtold(decimal, nullptr));

    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0Lf", std::fabs(rounded));
    Text d = digits;
    const Text sign = rounded < 0 ? "-" : "";
    if (d.size() <= 3)
        return sign + " " + d;
    return sign + d.substr(0, d.size() - 3) + " " + d.substr(d.size() - 3);
}

PluralForm RussianPluralForm(std::int64_t count)
{
    const std::int64_t hundreds = count < 0 ? -(count % 100) : count % 100, ones = hundreds % 10;
    if (hundreds >= 11 && hundreds <= 14)
        return PluralForm::Many;
    if (ones == 1)
        return PluralForm::One;
    if (ones >= 2 && ones <= 4)
        return PluralForm::Few;
    return PluralForm::Many;
}
