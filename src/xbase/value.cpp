/*
 * Implements fixed-point decimals, day-number dates and the conversions and comparisons of the
 * typed Value. Decimal keeps int64 units and a scale, and its binary operators first bring both
 * sides to one scale. Dates are converted from and to calendar form through the day number, where
 * 0 stands for the empty date throughout. Two numeric Values meet as doubles when either is a
 * Double and otherwise as Decimals, so fixed-point kinds compare exactly. Text ordering ends in
 * compareFull, whichever of the three text comparisons was called.
 */
#include "xbase/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tb::xbase {

namespace {

// Needs n of at most 18, since 10^19 does not fit in int64; zero or negative n gives 1.
int64_t pow10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Divides by 10^n, rounding half away from zero.
int64_t divRound(int64_t v, int n) {
    // A non-positive n scales up instead, which is exact as long as the product fits.
    if (n <= 0) return v * pow10(-n);
    int64_t p = pow10(n);
    int64_t q = v / p, r = v % p;
    // Division truncates toward zero, so the remainder has the sign of v and its magnitude
    // decides. With n = 1, -125 gives q = -12, r = -5 and becomes -13, while 124 stays 12.
    if (2 * (r < 0 ? -r : r) >= p) q += (v < 0 ? -1 : 1);
    return q;
}

// Raises the smaller scale to the larger, so no digits are lost: 1.5 and 1.25 become 150 and 125
// at scale 2. The raised units must still fit in int64.
void align(Decimal& a, Decimal& b) {
    if (a.scale < b.scale) {
        a.units *= pow10(b.scale - a.scale);
        a.scale = b.scale;
    } else if (b.scale < a.scale) {
        b.units *= pow10(a.scale - b.scale);
        b.scale = a.scale;
    }
}

// Returns a view into the caller's bytes, so a comparison allocates nothing; the view lives no
// longer than those bytes.
std::string_view rtrimView(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return s.substr(0, n);
}

}  // namespace

Decimal Decimal::fromDouble(double v, int scale) {
    double scaled = v * static_cast<double>(pow10(scale));
    // A fraction within two ulps below one half counts as a half, so 2.675 rounds as
    // written, not as stored; large values keep plain rounding.
    double t = std::trunc(scaled);
    // Two steps between neighbouring doubles at this magnitude. 1.005 at scale 2 gives
    // 100.49999999999999, which lies within this distance of 100.5 and so becomes 101 units.
    double tol = 2 * (std::nextafter(std::fabs(scaled), HUGE_VAL) - std::fabs(scaled));
    double r = std::round(scaled);
    // From 2^49 on the tolerance reaches 0.25 and would pull in fractions far from one half, so
    // std::round decides there.
    if (tol < 0.25 && std::fabs(scaled - t) > 0.5 - tol) r = t + (scaled >= 0 ? 1 : -1);
    // The negated test also catches NaN, which fails every comparison; casting such a value to
    // int64 would be undefined.
    if (!(std::fabs(r) < 9.2e18)) r = 0;  // out of range: no meaningful units
    return Decimal{static_cast<int64_t>(r), scale};
}

bool Decimal::parse(std::string_view text, Decimal& out) {
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
    // Reset before any exit, so a false return leaves zero in out and not the caller's old value.
    out = Decimal{};
    if (i == n) return true;
    bool neg = false;
    if (text[i] == '-' || text[i] == '+') {
        neg = text[i] == '-';
        ++i;
    }
    int64_t units = 0;
    int scale = 0;
    bool dot = false, digits = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            // Checked before the multiplication: below this limit units * 10 + 9 still fits, so
            // too many digits give false instead of an overflow.
            if (units > (INT64_MAX - 9) / 10) return false;
            units = units * 10 + (c - '0');
            // Trailing zeros count too, so "12.50" keeps 1250 units at scale 2.
            if (dot) ++scale;
        } else if (c == ' ' && !digits) {
            continue;  // "-  5" as some writers pad
        } else {
            return false;
        }
    }
    // A sign alone is refused, but a lone "." passes as zero.
    if (!digits && !dot) return false;
    out = Decimal{neg ? -units : units, scale};
    return true;
}

double Decimal::toDouble() const { return static_cast<double>(units) / static_cast<double>(pow10(scale)); }

Decimal Decimal::rescaled(int newScale) const {
    // Widening only appends zeros; narrowing rounds, so 1.25 at one decimal becomes 13 units, or
    // 1.3.
    if (newScale >= scale) return Decimal{units * pow10(newScale - scale), newScale};
    return Decimal{divRound(units, scale - newScale), newScale};
}

std::string Decimal::format(int width, int dec) const {
    // Rounding comes first, so the sign and the width are judged on the digits shown: -0.001 with
    // two decimals prints "0.00" without a minus.
    Decimal d = rescaled(dec);
    bool neg = d.units < 0;
    // Adding 1 before negating keeps the smallest int64 from overflowing; -5 goes through 4 back
    // to 5.
    uint64_t u = neg ? static_cast<uint64_t>(-(d.units + 1)) + 1 : static_cast<uint64_t>(d.units);
    std::string digits = std::to_string(u);
    if (dec > 0) {
        // Pads until one digit stands before the point: 5 units with two decimals become "005",
        // then "0.05".
        if (static_cast<int>(digits.size()) <= dec)
            digits.insert(0, static_cast<size_t>(dec - static_cast<int>(digits.size()) + 1), '0');
        digits.insert(digits.size() - static_cast<size_t>(dec), ".");
    }
    if (neg && u != 0) digits.insert(0, "-");
    // The point and the minus take up width too: -12.50 needs six columns, so width 5 gives five
    // stars.
    if (static_cast<int>(digits.size()) > width) return std::string(static_cast<size_t>(width), '*');
    return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

std::string Decimal::toString() const {
    // 40 columns leave room for 19 digits, a sign and a point, so the stars are not reached at the
    // scales pow10 can handle.
    std::string s = format(40, scale);
    return s.substr(s.find_first_not_of(' '));
}

Decimal operator+(Decimal a, Decimal b) {
    align(a, b);
    return Decimal{a.units + b.units, a.scale};
}
Decimal operator-(Decimal a, Decimal b) {
    align(a, b);
    return Decimal{a.units - b.units, a.scale};
}
Decimal operator*(Decimal a, Decimal b) {
    Decimal r{a.units * b.units, a.scale + b.scale};
    // Rounding happens once, on the full product: 0.12345 squared is 152399025 units at scale 10
    // and becomes 15239903 at scale 9.
    if (r.scale > 9) r = r.rescaled(9);
    return r;
}
bool operator==(Decimal a, Decimal b) {
    // Equality goes by value, not by representation: 1.5 equals 1.50.
    align(a, b);
    return a.units == b.units;
}
std::strong_ordering operator<=>(Decimal a, Decimal b) {
    align(a, b);
    return a.units <=> b.units;
}

// Fliegel & Van Flandern conversion between Gregorian dates and Julian Day Numbers.
Date Date::fromYmd(int y, int m, int d) {
    // Month lengths are not checked here, so 31 February 2023 comes out as the day number of 3
    // March.
    if (y <= 0 || m < 1 || m > 12 || d < 1 || d > 31) return Date{};
    // Counts January and February as months 10 and 11 of the year before, which puts the leap day
    // at the end of the year. 2000-01-01 gives a = 1, yy = 6799, mm = 10 and day number 2451545.
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return Date{d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045};
}

void Date::toYmd(int& y, int& m, int& d) const {
    if (jdn == 0) {
        y = m = d = 0;
        return;
    }
    int a = jdn + 32044;
    // Peels off centuries (b), then years within the century (dd), then the day of the March-based
    // year (e). For 2451545 these are 67, 99 and 306, leading back to 2000-01-01.
    int b = (4 * a + 3) / 146097;
    int c = a - 146097 * b / 4;
    int dd = (4 * c + 3) / 1461;
    int e = c - 1461 * dd / 4;
    int mm = (5 * e + 2) / 153;
    d = e - (153 * mm + 2) / 5 + 1;
    // March-based months 10 and 11 turn back into 1 and 2, and the next line moves them to the
    // following year.
    m = mm + 3 - 12 * (mm / 10);
    y = 100 * b + dd - 4800 + mm / 10;
}

Date Date::parseDtos(std::string_view s) {
    // Longer input is accepted, but only the first eight characters are read.
    if (s.size() < 8) return Date{};
    int v[3] = {0, 0, 0};
    const int len[3] = {4, 2, 2};
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < len[k]; ++j, ++pos) {
            char c = s[pos];
            if (c < '0' || c > '9') return Date{};
            v[k] = v[k] * 10 + (c - '0');
        }
    }
    // Converting back exposes a day that fromYmd rolled into the next month, because the parts no
    // longer match.
    Date d = fromYmd(v[0], v[1], v[2]);
    int y, m, dd;
    d.toYmd(y, m, dd);
    if (y != v[0] || m != v[1] || dd != v[2]) return Date{};  // 20230231 and the like
    return d;
}

std::string trimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return std::string(s.substr(0, n));
}

std::string trim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    // Only spaces are dropped in front, whereas the end loses NULs as well.
    return trimRight(s.substr(b));
}

std::string Date::mdy() const {
    if (empty()) return "  /  /    ";
    int y = 0, m = 0, d = 0;
    toYmd(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y % 10000);
    return buf;
}

std::string Date::dtos() const {
    // parseDtos turns these blanks back into the empty date, and they sort before any digits.
    if (jdn == 0) return std::string(8, ' ');
    int y, m, d;
    toYmd(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m, d);
    return buf;
}

Date Date::today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    // The Windows function takes its arguments in the opposite order to localtime_r.
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

const std::string& Value::noText() {
    // asText hands out a reference, so the empty string must outlive the call.
    static const std::string none;
    return none;
}

void Value::assignTextResized(std::string_view s, Kind k) {
    if (auto* p = std::get_if<std::string>(&v_))
        p->assign(s.data(), s.size());
    else
        v_ = std::string(s);
    // Text and Binary share one variant alternative; only kind_ tells them apart.
    kind_ = k;
}

Decimal Value::asDecimal() const {
    switch (kind_) {
        case Kind::Number: return std::get<Decimal>(v_);
        case Kind::Integer: return Decimal{std::get<int32_t>(v_), 0};
        case Kind::Currency: return Decimal{std::get<Currency>(v_).units, 4};
        case Kind::Double: {
            double x = std::get<double>(v_);
            // 123456789012 ends at scale 7, the first where the units stay below 9e18.
            int scale = 9;  // fewer places for large values, so the units fit
            while (scale > 0 && std::fabs(x) * static_cast<double>(pow10(scale)) >= 9e18) --scale;
            Decimal d = Decimal::fromDouble(x, scale);
            // Drop trailing zeros so later arithmetic keeps small scales.
            while (d.scale > 0 && d.units % 10 == 0) {
                // 12.5 arrives as 12500000000 at scale 9 and leaves as 125 at scale 1.
                d.units /= 10;
                --d.scale;
            }
            return d;
        }
        default: return Decimal{};
    }
}

double Value::asDouble() const {
    switch (kind_) {
        case Kind::Number: return std::get<Decimal>(v_).toDouble();
        case Kind::Integer: return std::get<int32_t>(v_);
        case Kind::Currency: return static_cast<double>(std::get<Currency>(v_).units) / 10000.0;
        case Kind::Double: return std::get<double>(v_);
        default: return 0.0;
    }
}

Date Value::asDate() const {
    if (kind_ == Kind::Date) return std::get<Date>(v_);
    // The time of day is dropped.
    if (kind_ == Kind::DateTime) return Date{std::get<DateTime>(v_).jdn};
    return Date{};
}

bool Value::asLogical() const { return kind_ == Kind::Logical && std::get<bool>(v_); }

bool Value::empty() const {
    switch (kind_) {
        case Kind::Null: return true;
        case Kind::Text:
        case Kind::Binary: {
            const auto& s = std::get<std::string>(v_);
            // Tabs and line breaks count as blank here, though trimRight keeps them; a zero-length
            // string is empty too.
            return std::all_of(s.begin(), s.end(),
                               [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; });
        }
        case Kind::Logical: return !std::get<bool>(v_);
        case Kind::Date: return std::get<Date>(v_).empty();
        case Kind::DateTime: return std::get<DateTime>(v_).empty();
        default: return asDouble() == 0.0;
    }
}

bool operator==(const Value& a, const Value& b) {
    if (a.isNumeric() && b.isNumeric()) {
        if (a.kind_ == Value::Kind::Double || b.kind_ == Value::Kind::Double)
            return a.asDouble() == b.asDouble();
        return a.asDecimal() == b.asDecimal();
    }
    // Stricter than compareValues: trailing blanks count, and Text never equals Binary even with
    // the same bytes.
    return a.kind_ == b.kind_ && a.v_ == b.v_;
}

int compareExact(std::string_view a, std::string_view b) {
    return compareFull(rtrimView(a), rtrimView(b));
}

int compareFull(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned bytes put codes from 0x80 up after ASCII, whether or not char is signed.
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // A prefix sorts first: "R1" comes before "R1-1".
    return a.size() < b.size() ? -1 : 1;
}

// Unfit as a sort order: "AS" equals both "ASH" and "ASPHALT", which differ. An empty string
// equals everything.
int compareShorter(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    return compareFull(a.substr(0, n), b.substr(0, n));
}

int compareValues(const Value& a, const Value& b) {
    using K = Value::Kind;
    auto sign = [](auto o) { return o < 0 ? -1 : (o > 0 ? 1 : 0); };
    if (a.isNumeric() && b.isNumeric()) {
        if (a.kind() == K::Double || b.kind() == K::Double) {
            double x = a.asDouble(), y = b.asDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return sign(a.asDecimal() <=> b.asDecimal());
    }
    if ((a.kind() == K::Text || a.kind() == K::Binary) && (b.kind() == K::Text || b.kind() == K::Binary))
        return compareExact(a.asText(), b.asText());
    if ((a.kind() == K::Date || a.kind() == K::DateTime) && (b.kind() == K::Date || b.kind() == K::DateTime)) {
        // A plain Date counts as midnight, so it equals a DateTime of that day with ms 0.
        DateTime x = a.kind() == K::Date ? DateTime{a.asDate().jdn, 0} : a.asDateTime();
        DateTime y = b.kind() == K::Date ? DateTime{b.asDate().jdn, 0} : b.asDateTime();
        return sign(x <=> y);
    }
    if (a.kind() == K::Logical && b.kind() == K::Logical)
        return static_cast<int>(a.asLogical()) - static_cast<int>(b.asLogical());
    // Null sorts before every other kind, and two nulls are equal; other mixed kinds reach the
    // throw.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    throw Error("Operator/operand type mismatch");
}

}  // namespace tb::xbase
