// Typed field and expression values shared by the table engine, the expression
// evaluator, memory-variable files and the runtime above.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace tb::xbase {

// Engine errors name the file (or expression) and the problem.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fixed-point number: units * 10^-scale. Rounding is half away from zero.
struct Decimal {
    int64_t units = 0;
    int scale = 0;

    static Decimal fromDouble(double v, int scale);
    // Parses "  -12.50", "12", ".5"; blanks give 0. Returns false on junk.
    static bool parse(std::string_view text, Decimal& out);
    double toDouble() const;
    Decimal rescaled(int newScale) const;  // rounds half away from zero
    // Right-aligned in width with dec decimals; "*" filled when it does not fit.
    std::string format(int width, int dec) const;
    std::string toString() const;  // shortest form at its own scale, e.g. "12.50"

    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a, Decimal b);
    friend Decimal operator*(Decimal a, Decimal b);  // scale = a.scale + b.scale (max 9)
    friend bool operator==(Decimal a, Decimal b);
    friend std::strong_ordering operator<=>(Decimal a, Decimal b);
};

// Calendar date as a Julian Day Number; 0 is the empty date and sorts first.
struct Date {
    int32_t jdn = 0;

    bool empty() const { return jdn == 0; }
    static Date fromYmd(int y, int m, int d);
    void toYmd(int& y, int& m, int& d) const;
    static Date parseDtos(std::string_view yyyymmdd);  // blanks or junk give the empty date
    std::string dtos() const;                          // "YYYYMMDD", 8 blanks when empty
    static Date today();
    auto operator<=>(const Date&) const = default;
};

struct DateTime {
    int32_t jdn = 0;  // 0 = empty
    int32_t ms = 0;   // milliseconds since midnight
    bool empty() const { return jdn == 0; }
    auto operator<=>(const DateTime&) const = default;
};

struct Currency {
    int64_t units = 0;  // value * 10000
    auto operator<=>(const Currency&) const = default;
};

// A value as the family's language sees it. Text holds bytes in the table's code page.
class Value {
public:
    enum class Kind : uint8_t {
        Null,
        Text,      // C, V, M (text memo), expression strings
        Number,    // N, F (Decimal)
        Double,    // B and computed numbers
        Integer,   // I
        Currency,  // Y
        Date,      // D
        DateTime,  // T
        Logical,   // L
        Binary     // G, W, Q, binary memo
    };

    Value() = default;
    static Value null() { return Value(); }
    static Value text(std::string s) { return Value(Kind::Text, std::move(s)); }
    static Value binary(std::string s) { return Value(Kind::Binary, std::move(s)); }
    static Value number(Decimal d) { return Value(d); }
    static Value dbl(double d) { return Value(d); }
    static Value integer(int32_t i) { return Value(i); }
    static Value currency(Currency c) { return Value(c); }
    static Value date(Date d) { return Value(d); }
    static Value datetime(DateTime t) { return Value(t); }
    static Value logical(bool b) { return Value(b); }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isNumeric() const {
        return kind_ == Kind::Number || kind_ == Kind::Double || kind_ == Kind::Integer ||
               kind_ == Kind::Currency;
    }
    bool isText() const { return kind_ == Kind::Text; }

    const std::string& asText() const;  // Text or Binary; empty string otherwise
    // Makes this a Text (or Binary) value, reusing its buffer when it already holds one;
    // lets a scan decode many records into the same values without allocating.
    void assignText(std::string_view s, Kind k = Kind::Text) {
        if (auto* p = std::get_if<std::string>(&v_)) {
            if (p->size() == s.size()) {
                if (!s.empty()) std::memcpy(p->data(), s.data(), s.size());  // same width
            } else {
                p->assign(s.data(), s.size());
            }
        } else {
            v_ = std::string(s);
        }
        kind_ = k;
    }
    Decimal asDecimal() const;          // any numeric; doubles keep up to 9 decimals
    double asDouble() const;            // any numeric
    int32_t asInteger() const { return std::get<int32_t>(v_); }
    Currency asCurrency() const { return std::get<Currency>(v_); }
    Date asDate() const;  // Date, or the date part of a DateTime
    DateTime asDateTime() const { return std::get<DateTime>(v_); }
    bool asLogical() const;  // false unless a true Logical

    // Empty as the family's EMPTY(): blank text, zero, empty date, false, null.
    bool empty() const;

    friend bool operator==(const Value& a, const Value& b);  // same kind and value; numerics by value

private:
    explicit Value(Decimal d) : kind_(Kind::Number), v_(d) {}
    explicit Value(double d) : kind_(Kind::Double), v_(d) {}
    explicit Value(int32_t i) : kind_(Kind::Integer), v_(i) {}
    explicit Value(Currency c) : kind_(Kind::Currency), v_(c) {}
    explicit Value(Date d) : kind_(Kind::Date), v_(d) {}
    explicit Value(DateTime t) : kind_(Kind::DateTime), v_(t) {}
    explicit Value(bool b) : kind_(Kind::Logical), v_(b) {}
    Value(Kind k, std::string s) : kind_(k), v_(std::move(s)) {}

    Kind kind_ = Kind::Null;
    std::variant<std::monostate, std::string, Decimal, double, int32_t, Currency, Date, DateTime,
                 bool>
        v_;
};

// Text comparisons; each caller names the one it means.
int compareExact(std::string_view a, std::string_view b);  // trailing blanks ignored
int compareFull(std::string_view a, std::string_view b);   // byte for byte, full width
int compareShorter(std::string_view a,
                   std::string_view b);  // over the shorter length ("AS" == "ASPHALT")

// Three-way comparison of two values of comparable kinds (numerics across kinds,
// text exact with trailing blanks ignored). Throws Error when the kinds cannot compare.
int compareValues(const Value& a, const Value& b);

}  // namespace tb::xbase
