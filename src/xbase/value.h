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
    // "MM/DD/YYYY", the program's one date text (notes, messages, report cells, boxes):
    // the year's last four digits, as dtos stores it; "  /  /    " when empty.
    std::string mdy() const;
    static Date today();
    auto operator<=>(const Date&) const = default;
};

// Text without its trailing blanks and NULs (a stored field's padding); trim also drops
// the leading blanks.
std::string trimRight(std::string_view s);
std::string trim(std::string_view s);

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

    // Text or Binary; empty string otherwise.
    const std::string& asText() const {
        if (auto* s = std::get_if<std::string>(&v_)) return *s;
        return noText();
    }
    // Makes this a Text (or Binary) value, reusing its buffer when it already holds one;
    // lets a scan decode many records into the same values without allocating.
    void assignText(std::string_view s, Kind k = Kind::Text) {
        auto* p = std::get_if<std::string>(&v_);
        if (p && p->size() == s.size()) {
            copyBytes(p->data(), s.data(), s.size());  // same width
            kind_ = k;
        } else {
            assignTextResized(s, k);
        }
    }
    // Like number(d) and date(d) assigned to this value, without building a temporary.
    void assignNumber(Decimal d) {
        if (auto* p = std::get_if<Decimal>(&v_))
            *p = d;
        else
            v_.emplace<Decimal>(d);
        kind_ = Kind::Number;
    }
    void assignDate(Date d) {
        if (auto* p = std::get_if<Date>(&v_))
            *p = d;
        else
            v_.emplace<Date>(d);
        kind_ = Kind::Date;
    }
    Decimal asDecimal() const;  // any numeric; doubles keep up to 9 decimals
    double asDouble() const;    // any numeric
    int32_t asInteger() const { return std::get<int32_t>(v_); }
    Currency asCurrency() const { return std::get<Currency>(v_); }
    Date asDate() const;  // Date, or the date part of a DateTime
    DateTime asDateTime() const { return std::get<DateTime>(v_); }
    bool asLogical() const;  // false unless a true Logical

    // Empty as the family's EMPTY(): blank text, zero, empty date, false, null.
    bool empty() const;

    friend bool operator==(const Value& a,
                           const Value& b);  // same kind and value; numerics by value

  private:
    explicit Value(Decimal d) : kind_(Kind::Number), v_(d) {}
    explicit Value(double d) : kind_(Kind::Double), v_(d) {}
    explicit Value(int32_t i) : kind_(Kind::Integer), v_(i) {}
    explicit Value(Currency c) : kind_(Kind::Currency), v_(c) {}
    explicit Value(Date d) : kind_(Kind::Date), v_(d) {}
    explicit Value(DateTime t) : kind_(Kind::DateTime), v_(t) {}
    explicit Value(bool b) : kind_(Kind::Logical), v_(b) {}
    Value(Kind k, std::string s) : kind_(k), v_(std::move(s)) {}

    static const std::string& noText();
    void assignTextResized(std::string_view s, Kind k);
    // memmove for the short widths of table fields, inline; loads before stores.
    static void copyBytes(char* d, const char* s, size_t n) {
        struct B16 {
            char b[16];
        };
        if (n <= 16) {
            if (n >= 8) {
                uint64_t a, b;
                std::memcpy(&a, s, 8);
                std::memcpy(&b, s + n - 8, 8);
                std::memcpy(d, &a, 8);
                std::memcpy(d + n - 8, &b, 8);
            } else if (n >= 4) {
                uint32_t a, b;
                std::memcpy(&a, s, 4);
                std::memcpy(&b, s + n - 4, 4);
                std::memcpy(d, &a, 4);
                std::memcpy(d + n - 4, &b, 4);
            } else if (n > 0) {
                char a = s[0], b = s[n / 2], c = s[n - 1];
                d[0] = a;
                d[n / 2] = b;
                d[n - 1] = c;
            }
        } else if (n <= 32) {
            B16 a, b;
            std::memcpy(&a, s, 16);
            std::memcpy(&b, s + n - 16, 16);
            std::memcpy(d, &a, 16);
            std::memcpy(d + n - 16, &b, 16);
        } else if (n <= 64) {
            B16 a, b, c, e;
            std::memcpy(&a, s, 16);
            std::memcpy(&b, s + 16, 16);
            std::memcpy(&c, s + n - 32, 16);
            std::memcpy(&e, s + n - 16, 16);
            std::memcpy(d, &a, 16);
            std::memcpy(d + 16, &b, 16);
            std::memcpy(d + n - 32, &c, 16);
            std::memcpy(d + n - 16, &e, 16);
        } else {
            std::memmove(d, s, n);
        }
    }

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
