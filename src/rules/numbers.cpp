/*
 * Computes on scaled integers, widening to 128 bits where a product or a shifted operand could
 * outgrow 64. feetToMiles goes through divide, while labour and milesToFeet multiply and then
 * rescale; leadingNumber only finds the span of a number and leaves its conversion to
 * Decimal::parse.
 */
#include "rules/numbers.h"

#include <cstdint>

namespace tb::rules {

namespace {

__extension__ typedef __int128 Wide;

Wide pow10(int n) {
    Wide p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

}  // namespace

std::optional<Decimal> divide(Decimal a, Decimal b, int scale) {
    if (b.units == 0) return std::nullopt;
    // a.units / 10^as ÷ b.units / 10^bs = a.units × 10^(bs + scale - as) / b.units at scale.
    int shift = b.scale + scale - a.scale;
    // 2640 / 5280 at scale 4: shift is 4, so 26400000 / 5280 gives 5000 units, which is 0.5000.
    Wide num = a.units, den = b.units;
    if (shift >= 0)
        num *= pow10(shift);
    else
        den *= pow10(-shift);
    // The rounding test below needs a positive divisor.
    if (den < 0) num = -num, den = -den;
    Wide q = num / den, r = num % den;
    // Integer division cuts toward zero, so a remainder of half or more moves q outward: -7 / 2
    // gives q -3 and r -1, then -4. The sign comes from num because q can be 0, as in -1 / 2.
    if (2 * (r < 0 ? -r : r) >= den) q += num < 0 ? -1 : 1;
    if (q > INT64_MAX || q < INT64_MIN) return std::nullopt;
    return Decimal{static_cast<int64_t>(q), scale};
}

Decimal labour(Decimal rate, Decimal hours) {
    Wide units = static_cast<Wide>(rate.units) * hours.units;
    int scale = rate.scale + hours.scale;
    Decimal exact = scale <= 18 && units <= INT64_MAX && units >= INT64_MIN
                        ? Decimal{static_cast<int64_t>(units), scale}
                        : rate * hours;
    return exact.rescaled(2);
}

Decimal milesToFeet(Decimal miles) { return (miles * Decimal{kFeetPerMile, 0}).rescaled(0); }

Decimal feetToMiles(Decimal feet) {
    return divide(feet, Decimal{kFeetPerMile, 0}, 4).value_or(Decimal{0, 4});
}

Decimal leadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    bool whole = i > digits;
    if (i < text.size() && text[i] == '.') {
        size_t frac = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == frac && !whole) return Decimal{};
        if (i == frac) --i;  // "12." reads as 12
    } else if (!whole) {
        return Decimal{};
    }
    Decimal d;
    if (!Decimal::parse(text.substr(start, i - start), d)) return Decimal{};
    return d;
}

}  // namespace tb::rules
