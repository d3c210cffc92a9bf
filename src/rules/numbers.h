// Arithmetic of the rules in decimals, rounded half away from zero: labour, miles and
// feet, the leading number of a text.
#pragma once

#include <optional>
#include <string_view>

#include "data/value.h"

namespace tb::rules {

using data::Decimal;

// a / b at scale decimals; nothing when b is 0 or the result is out of range.
std::optional<Decimal> divide(Decimal a, Decimal b, int scale);

// Labour amount: rate times hours to 2 decimals (12.5 × 3.25 = 40.63).
Decimal labour(Decimal rate, Decimal hours);

inline constexpr int kFeetPerMile = 5280;
// Log point (miles, 4 decimals) to whole feet and back.
Decimal milesToFeet(Decimal miles);
Decimal feetToMiles(Decimal feet);

// The number a text begins with, after leading blanks: "160 FT" is 160, "-2.5" is -2.5,
// "N 12" and "" are 0.
Decimal leadingNumber(std::string_view text);

}  // namespace tb::rules
