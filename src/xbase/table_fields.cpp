// Field bytes <-> values for every field type of the table format.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "xbase/memo.h"
#include "xbase/table_impl.h"

namespace tb::xbase {

namespace {

// Assembles the value from the highest byte down, so the result does not depend on host byte
// order. The final cast keeps the bits: eight 0xFF bytes become -1.
int64_t getLe64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

void putLe64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Returns the memo block a field points to, with 0 meaning that it has no memo. The field length
// alone picks the layout: four bytes are a binary little-endian number, any other length is read
// as digits.
uint32_t memoPointer(const Table::Impl& d, const std::string& rec, const FieldDef& f) {
    const char* p = rec.data() + f.offset;
    if (f.length == 4) return getLe32(reinterpret_cast<const unsigned char*>(p));
    // Older tables: ten ASCII digits, right-aligned, blanks when empty.
    uint64_t v = 0;
    bool any = false;
    for (size_t i = 0; i < f.length; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            v = v * 10 + static_cast<uint64_t>(c - '0');
            any = true;
        } else if (c != ' ' && c != '\0') {
            d.fail("memo pointer of field " + f.name + " is not a number");
        }
    }
    if (!any) return 0;
    // Ten digits reach 9999999999, which v holds easily but a block number does not, so the range
    // is tested before the cast can drop the upper bits.
    if (v > 0xFFFFFFFFu) d.fail("memo pointer of field " + f.name + " is too large");
    return static_cast<uint32_t>(v);
}

// The inverse of memoPointer, with the same choice of layout by length. In the digit form block 0
// is written as blanks, which memoPointer turns back into 0.
void putMemoPointer(std::string& rec, const FieldDef& f, uint32_t block) {
    char* p = rec.data() + f.offset;
    if (f.length == 4) {
        putLe32(reinterpret_cast<unsigned char*>(p), block);
        return;
    }
    if (block == 0) {
        std::fill_n(p, f.length, ' ');
        return;
    }
    std::string digits = std::to_string(block);
    std::fill_n(p, f.length, ' ');
    // Right-aligns the number: block 123 in a ten-byte field becomes seven blanks and "123". A
    // uint32_t has at most ten digits, so a field of that width takes every block number.
    size_t n = std::min<size_t>(digits.size(), f.length);
    std::memcpy(p + f.length - n, digits.data() + digits.size() - n, n);
}

[[noreturn]] void mismatch(const Table::Impl& d, const FieldDef& f) {
    d.fail("value of the wrong type for field " + f.name + " (" + std::string(1, f.type) + ")");
}

// Host-order independent little-endian loads; one instruction on common hosts.
template <typename U>
U loadLe(const char* p) {
    U v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // memcpy because p points anywhere inside a record and need not be aligned for U.
        std::memcpy(&v, p, sizeof v);
    } else {
        for (size_t i = sizeof v; i-- > 0;)
            v = static_cast<U>(v << 8) | static_cast<unsigned char>(p[i]);
    }
    return v;
}
uint64_t loadLe64(const char* p) { return loadLe<uint64_t>(p); }
uint32_t loadLe32(const char* p) { return loadLe<uint32_t>(p); }

// The multiplication repeats b in all eight bytes without carries: kEvery(0x30) is
// 0x3030303030303030.
constexpr uint64_t kEvery(uint8_t b) { return 0x0101010101010101ull * b; }

// Eight ASCII digits: every byte 0x30..0x3F and still so after adding 6.
bool allDigits(uint64_t x) {
    constexpr uint64_t hi = kEvery(0xF0), zero = kEvery('0');
    // The second test drops 0x3A..0x3F: '9' (0x39) plus 6 is 0x3F and passes, ':' (0x3A) plus 6 is
    // 0x40 and does not. The first test limits each byte to 0x3F, so an addition that matters
    // cannot carry into the next byte.
    return (x & hi) == zero && ((x + kEvery(0x06)) & hi) == zero;
}

// Faster than Date::parseDtos for scans; the same result (empty date for junk).
[[gnu::always_inline]] inline Date parseDate(const char* p) {
    uint64_t x = loadLe64(p);
    if (!allDigits(x)) return Date{};
    uint64_t v = x - kEvery('0');
    // For "20240229" the even bytes become 20, 24, 2 and 29, hence year 2024, month 2, day 29. A
    // byte reaches at most 9 * 10 + 9 = 99, so nothing spills into its neighbour.
    v = v * 10 + (v >> 8);  // byte 2k holds the two-digit number of chars 2k, 2k+1
    int y = static_cast<int>(v & 0xFF) * 100 + static_cast<int>((v >> 16) & 0xFF);
    int m = static_cast<int>((v >> 32) & 0xFF), dd = static_cast<int>((v >> 48) & 0xFF);
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before kDays[m - 1] is read, so the index stays in range. February is
    // allowed 29 days here; the next line refuses that day outside leap years.
    if (y == 0 || m < 1 || m > 12 || dd < 1 || dd > kDays[m - 1]) return Date{};
    if (m == 2 && dd == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) return Date{};
    // Date::fromYmd for a valid date, with the month term from a table and unsigned years.
    static constexpr int kMonth[] = {0, 306, 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};
    // January and February count as the end of the previous year, which puts the leap day last.
    // For 2000-01-01, yy is 6799 and days is 2483283; adding 1 + 306 and subtracting 32045 gives
    // day number 2451545.
    const auto yy = static_cast<unsigned>(y + 4800 - (m <= 2 ? 1 : 0));
    const auto days = 365 * yy + yy / 4 - yy / 100 + yy / 400;
    return Date{dd + kMonth[m] + static_cast<int>(days) - 32045};
}

// kPow10[k] is 10 to the power k for k from 0 to 18. The last multiplication makes 10^19, which
// still fits in 64 unsigned bits.
constexpr auto kPow10 = [] {
    std::array<uint64_t, 19> a{};
    uint64_t p = 1;
    for (auto& x : a) {
        x = p;
        p *= 10;
    }
    return a;
}();

// The common N/F form ("  -12.50", blanks) straight to units at the field's decimals.
// Returns false for anything else (junk, more decimals than the field, over 18 digits).
// Gives units, not a Decimal, so callers build one in registers.
bool parseNumberFast(const char* p, size_t n, int dec, int64_t& out) {
    size_t i = 0;
    while (i + 8 <= n && loadLe64(p + i) == kEvery(' ')) i += 8;
    while (i < n && p[i] == ' ') ++i;
    bool neg = false;
    if (i < n && p[i] == '-') {
        neg = true;
        ++i;
    }
    uint64_t units = 0;  // wraps past 19 digits; such input is refused below
    const size_t start = i;
    size_t dot = n;  // n: no point
    for (; i < n; ++i) {
        unsigned c = static_cast<unsigned char>(p[i]) - unsigned{'0'};
        if (c <= 9) {
            units = units * 10 + c;
        } else if (p[i] == '.' && dot == n) {
            dot = i;
        } else {
            break;
        }
    }
    const size_t end = i;
    // After the number only blanks may follow, so "12 " passes, while "1.2.3" stops at its second
    // point and is refused.
    for (; i < n; ++i)
        if (p[i] != ' ') return false;
    const bool point = dot != n;
    const int frac = point ? static_cast<int>(end - dot - 1) : 0;
    const int digits = static_cast<int>(end - start) - (point ? 1 : 0);
    // Counts the digits after padding to the field's decimals. Eighteen of them stay below 10^18,
    // so the multiplication cannot overflow int64_t and the index stays inside kPow10. "7.5" with
    // two decimals has units 75 and frac 1, and becomes 750.
    if (frac > dec || digits + (dec - frac) > 18) return false;
    units *= kPow10[static_cast<size_t>(dec - frac)];
    const auto su = static_cast<int64_t>(units);
    out = neg ? -su : su;
    return true;
}

// 0xFF in each byte of x that equals b, 0x00 elsewhere.
uint64_t bytesEqual(uint64_t x, uint8_t b) {
    const uint64_t t = x ^ kEvery(b);
    // t is zero in the matching bytes. Adding 0x7F to the low seven bits sets the top bit of a
    // byte if one of them is set and never carries out of it, so after the inversion 0x80 remains
    // just where t was zero. The return line widens that to 0xFF.
    const uint64_t zero = ~(((t & kEvery(0x7F)) + kEvery(0x7F)) | t | kEvery(0x7F));
    return (zero >> 7) * 0xFF;
}

// The number of eight ASCII digits, the first in the lowest byte.
uint64_t eightDigits(uint64_t x) {
    // Joins neighbours in three steps: "12345678" becomes 12, 34, 56, 78, then 1234 and 5678, then
    // 12345678. The multipliers are 10 * 2^8 + 1, 100 * 2^16 + 1 and 10000 * 2^32 + 1. Only the
    // low four bits of each byte count, so callers test allDigits first.
    x = ((x & kEvery(0x0F)) * 2561) >> 8;
    x = ((x & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    return ((x & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
}

// The form the table itself writes ("   -12.50": blanks, a sign, at most eight integer
// digits, the point and exactly the field's decimals) eight bytes at a time. False for
// anything else, which parseNumberFast then reads. The caller makes sure that the eight
// bytes before the end of the integer part lie in the record (Slot::wordwise).
[[gnu::always_inline]] inline bool parseNumberWordwise(const char* p, size_t n, int dec,
                                                       int64_t& out) {
    const size_t fracLen = dec > 0 ? static_cast<size_t>(dec) + 1 : 0;
    // For "   -12.50" with two decimals n is 9, fracLen 3 and m 6: the point sits at p[6] and the
    // integer part is "   -12".
    const size_t m = n - fracLen;  // the integer part
    uint64_t frac = 0;
    if (dec > 0) {
        if (p[m] != '.') return false;
        // This load ends with the field and starts later than the one for the integer part, so the
        // caller's guarantee covers it too.
        uint64_t x = loadLe64(p + n - 8);
        const uint64_t keep = ~uint64_t{0} << (8 * (8 - dec));  // the dec last bytes
        // Bytes that are not decimals are overwritten with '0', so ".50" is read as "00000050" and
        // frac is 50. The shift needs dec between 1 and 8.
        x = (x & keep) | (kEvery('0') & ~keep);
        if (!allDigits(x)) return false;
        frac = eightDigits(x);
    }
    uint64_t x = loadLe64(p + m - 8);
    if (m < 8) {
        // A short integer part makes the load start before the field. Those bytes belong to other
        // data in the record and are replaced by blanks; with m = 6 they are the two lowest.
        const uint64_t before = (uint64_t{1} << (8 * (8 - m))) - 1;  // bytes of the field before
        x = (x & ~before) | (kEvery(' ') & before);
    } else {
        const size_t k = m - 8;  // blanks only
        size_t i = 0;
        for (; i + 8 <= k; i += 8)
            if (loadLe64(p + i) != kEvery(' ')) return false;
        // Checks the remaining one to seven bytes, masking off what lies beyond them. The load
        // still ends inside the integer part, because i is below m - 8.
        if (i < k && ((loadLe64(p + i) ^ kEvery(' ')) & ((uint64_t{1} << (8 * (k - i))) - 1)))
            return false;
    }
    uint64_t blank = bytesEqual(x, ' ');
    // blank may only be an unbroken run from the lowest byte, which is the first character. Adding
    // 1 then clears the whole run and the AND is zero; a later blank, as in "12 ", survives it.
    if (blank & (blank + 1)) return false;  // a blank after a digit or the sign
    bool neg = false;
    const int lead = std::countr_one(blank) / 8;
    // lead is the number of leading blanks. It is 8 when all bytes are blank, and the test then
    // avoids a shift by 64 bits.
    if (lead < 8 && ((x >> (8 * lead)) & 0xFF) == '-') {
        neg = true;
        blank |= uint64_t{0xFF} << (8 * lead);
    }
    x = (x & ~blank) | (kEvery('0') & blank);
    if (!allDigits(x)) return false;
    // In the example the sign and blanks are now '0', so x reads 12 and units is 12 * 100 + 50 =
    // 1250, negated below. Eight integer digits and eight decimals stay under 10^16, so this
    // cannot overflow.
    const auto units = static_cast<int64_t>(eightDigits(x) * kPow10[static_cast<size_t>(dec)] + frac);
    out = neg ? -units : units;
    return true;
}

}  // namespace

Value decodeField(Table::Impl& d, const std::string& rec, int fi) {
    Value v;
    decodeInto(d, rec, fi, v);
    return v;
}

// Reads one field of a raw record into out. The null bit comes first: when it is set, the field's
// bytes are not looked at. encodeField is the counterpart, and the layouts in the two switches
// have to agree.
void decodeInto(Table::Impl& d, const std::string& rec, int fi, Value& out) {
    const FieldDef& f = d.fields[static_cast<size_t>(fi)];
    if (f.nullBit >= 0 && d.nullBit(rec, f.nullBit)) {
        out = Value::null();
        return;
    }
    const char* p = rec.data() + f.offset;
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    switch (f.type) {
        case 'C':
            out.assignText(std::string_view(p, f.length));
            return;
        case 'V':
        case 'Q': {
            size_t n = f.length;
            // With the length bit set, the last byte holds the length: "abc" in a ten-byte field
            // has 3 there. With it clear, the value fills the field. The clamp keeps a larger
            // stored number from taking in the length byte itself.
            if (f.lengthBit >= 0 && d.nullBit(rec, f.lengthBit))
                n = std::min<size_t>(u[f.length - 1], f.length - 1u);
            out.assignText(std::string_view(p, n),
                           f.type == 'V' ? Value::Kind::Text : Value::Kind::Binary);
            return;
        }
        case 'N':
        case 'F': {
            int64_t units;
            if (parseNumberFast(p, f.length, f.decimals, units)) {
                out.assignNumber(Decimal{units, f.decimals});
                return;
            }
            Decimal v;
            // Text that is not a number reads as a default Decimal instead of failing the record.
            // Numbers with more decimals than the field also come this way and are rescaled below.
            if (!Decimal::parse(std::string_view(p, f.length), v)) v = Decimal{};
            // Widen to the field's decimals unless that would overflow the units.
            if (v.scale < f.decimals) {
                int64_t lim = INT64_MAX;
                // lim becomes the largest value that can still be multiplied up. From scale 0 to 2
                // it is INT64_MAX / 100 = 92233720368547758; beyond that the number keeps its own
                // scale.
                for (int k = v.scale; k < f.decimals; ++k) lim /= 10;
                if (v.units > lim || v.units < -lim) {
                    out = Value::number(v);
                    return;
                }
            }
            out.assignNumber(v.rescaled(f.decimals));
            return;
        }
        case 'D':
            out.assignDate(parseDate(p));
            return;
        case 'L':
            // Every other byte, a blank included, reads as false.
            out = Value::logical(*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y');
            return;
        case 'I':
            out = Value::integer(static_cast<int32_t>(getLe32(u)));
            return;
        case 'Y':
            out = Value::currency(Currency{getLe64(u)});
            return;
        case 'T': {
            DateTime t{static_cast<int32_t>(getLe32(u)), static_cast<int32_t>(getLe32(u + 4))};
            // Day 0 is the empty datetime, so leftover milliseconds are dropped; encodeField
            // writes 0 for them as well.
            if (t.jdn == 0) t.ms = 0;
            out = Value::datetime(t);
            return;
        }
        case 'B': {
            double v;
            uint64_t bits = static_cast<uint64_t>(getLe64(u));
            std::memcpy(&v, &bits, 8);
            out = Value::dbl(v);
            return;
        }
        case 'M':
        case 'G':
        case 'W':
        case 'P': {
            uint32_t block = memoPointer(d, rec, f);
            bool binaryField = f.type != 'M';
            // An empty memo is answered before the memo file is needed, so it can be read even
            // when no memo file is open.
            if (block == 0) {
                out.assignText({}, binaryField ? Value::Kind::Binary : Value::Kind::Text);
                return;
            }
            if (!d.memo) d.fail("field " + f.name + " needs a memo file");
            MemoValue m = d.memo->read(block);
            // Only a text block in an M field comes back as text. An M field that points to a
            // block of another type yields binary.
            if (!binaryField && m.type == memotype::Text)
                out = Value::text(std::move(m.data));
            else
                out = Value::binary(std::move(m.data));
            return;
        }
        default:
            d.fail("field " + f.name + " of type '" + std::string(1, f.type) + "' cannot be read");
    }
}

// Gives the same values as decodeInto for each field, with the common kinds in loops of their own.
// Those loops do not look at null or length bits, so a field that has one must be in general.
void decodeAll(Table::Impl& d, const std::string& rec, std::vector<Value>& out) {
    // A caller may pass the same vector for record after record. Old values stay in it until
    // overwritten, so each field has to be in one of the groups.
    out.resize(d.fields.size());
    const char* base = rec.data();
    Value* o = out.data();
    for (const auto& s : d.plainC)
        o[s.field].assignText(std::string_view(base + s.offset, s.length));
    for (const auto& s : d.plainD) o[s.field].assignDate(parseDate(base + s.offset));
    for (const auto& s : d.plainN) {
        const int dec = static_cast<int>(s.decimals);
        int64_t units;
        // Strictest reader first: "12    " fails wordwise but passes parseNumberFast, and what
        // both refuse goes to decodeInto.
        if ((s.wordwise && parseNumberWordwise(base + s.offset, s.length, dec, units)) ||
            parseNumberFast(base + s.offset, s.length, dec, units))
            o[s.field].assignNumber(Decimal{units, dec});
        else
            decodeInto(d, rec, static_cast<int>(s.field), o[s.field]);
    }
    for (const auto& s : d.plainM) {
        // Only a pointer of 0 can be settled from the record; others need the memo file, which
        // decodeInto reads. The load takes four bytes, so plainM must not hold digit pointers.
        if (loadLe32(base + s.offset) == 0)
            o[s.field].assignText({}, s.binary ? Value::Kind::Binary : Value::Kind::Text);
        else
            decodeInto(d, rec, static_cast<int>(s.field), o[s.field]);
    }
    for (int i : d.general) decodeInto(d, rec, i, o[static_cast<size_t>(i)]);
}

// Writes v into the field's bytes of rec and keeps its null and length bits in step. The record is
// changed only in memory; storing it is up to the caller.
void encodeField(Table::Impl& d, std::string& rec, int fi, const Value& v) {
    const FieldDef& f = d.fields[static_cast<size_t>(fi)];
    if (v.isNull()) {
        // A field without a null bit cannot keep a null, so it gets the bytes of a blank record
        // and later reads as an empty value.
        if (f.nullBit < 0) {
            std::copy_n(d.blank.begin() + f.offset, f.length, rec.begin() + f.offset);
            return;
        }
        if (f.type == 'M' || f.type == 'G' || f.type == 'W') {
            // The old memo blocks are orphaned; only a pack reclaims them.
        }
        std::copy_n(d.blank.begin() + f.offset, f.length, rec.begin() + f.offset);
        d.setNullBit(rec, f.nullBit, true);
        return;
    }
    // Must be cleared, or decodeInto would go on returning null whatever the bytes say. It comes
    // before the type checks, so a call that fails has cleared it too.
    d.setNullBit(rec, f.nullBit, false);
    char* p = rec.data() + f.offset;
    auto* u = reinterpret_cast<unsigned char*>(p);
    using K = Value::Kind;
    switch (f.type) {
        case 'C': {
            if (v.kind() != K::Text && v.kind() != K::Binary) mismatch(d, f);
            const std::string& s = v.asText();
            // Text that is too long is cut without an error and short text is padded with blanks.
            size_t n = std::min<size_t>(s.size(), f.length);
            std::memcpy(p, s.data(), n);
            std::fill(p + n, p + f.length, ' ');
            return;
        }
        case 'V':
        case 'Q': {
            if (v.kind() != K::Text && v.kind() != K::Binary) mismatch(d, f);
            std::string s = v.asText();
            if (f.type == 'V') {
                while (!s.empty() && s.back() == ' ') s.pop_back();
            }
            size_t n = std::min<size_t>(s.size(), f.length);
            std::memcpy(p, s.data(), n);
            std::fill(p + n, p + f.length, f.type == 'V' ? ' ' : '\0');
            // The length byte takes the field's last position, which is free only when the value
            // is shorter than the field. In a ten-byte field "abc" stores 3 there and sets the
            // bit; a value of ten bytes uses all of them and clears it.
            if (n < f.length) {
                u[f.length - 1] = static_cast<unsigned char>(n);
                d.setNullBit(rec, f.lengthBit, true);
            } else {
                d.setNullBit(rec, f.lengthBit, false);
            }
            return;
        }
        case 'N':
        case 'F': {
            if (!v.isNumeric()) mismatch(d, f);
            std::string s = v.asDecimal().rescaled(f.decimals).format(f.length, f.decimals);
            // Checked before the copy, so a number that does not fit leaves the old digits in rec.
            if (s.size() != f.length || s.find('*') != std::string::npos)
                d.fail("value " + v.asDecimal().toString() + " does not fit field " + f.name +
                       " (" + std::to_string(f.length) + "," + std::to_string(f.decimals) + ")");
            std::memcpy(p, s.data(), f.length);
            return;
        }
        case 'D': {
            if (v.kind() != K::Date && v.kind() != K::DateTime) mismatch(d, f);
            // A datetime is accepted as well, but only its date is kept.
            std::memcpy(p, v.asDate().dtos().data(), 8);
            return;
        }
        case 'L':
            if (v.kind() != K::Logical) mismatch(d, f);
            *p = v.asLogical() ? 'T' : 'F';
            return;
        case 'I': {
            if (!v.isNumeric()) mismatch(d, f);
            int64_t i;
            if (v.kind() == K::Integer) {
                i = v.asInteger();
            } else {
                // The range is tested before the cast to 32 bits, which would turn 4294967297 into
                // 1.
                i = v.asDecimal().rescaled(0).units;
                if (i < INT32_MIN || i > INT32_MAX)
                    d.fail("value does not fit integer field " + f.name);
            }
            putLe32(u, static_cast<uint32_t>(static_cast<int32_t>(i)));
            return;
        }
        case 'Y': {
            if (!v.isNumeric()) mismatch(d, f);
            // Currency units have four decimals, so 12.5 from another numeric kind is stored as
            // 125000.
            int64_t units =
                v.kind() == K::Currency ? v.asCurrency().units : v.asDecimal().rescaled(4).units;
            putLe64(u, static_cast<uint64_t>(units));
            return;
        }
        case 'T': {
            DateTime t;
            if (v.kind() == K::DateTime)
                t = v.asDateTime();
            else if (v.kind() == K::Date)
                t = DateTime{v.asDate().jdn, 0};
            else
                mismatch(d, f);
            putLe32(u, static_cast<uint32_t>(t.jdn));
            putLe32(u + 4, static_cast<uint32_t>(t.jdn ? t.ms : 0));
            return;
        }
        case 'B': {
            if (!v.isNumeric()) mismatch(d, f);
            double x = v.asDouble();
            uint64_t bits;
            std::memcpy(&bits, &x, 8);
            putLe64(u, bits);
            return;
        }
        case 'M':
        case 'G':
        case 'W': {
            if (v.kind() != K::Text && v.kind() != K::Binary) mismatch(d, f);
            if (!d.memo) d.fail("field " + f.name + " needs a memo file");
            d.requireWritable();
            // Text in an M field is marked as text so that decodeInto returns it as text; G always
            // gets an object block and the rest is binary.
            uint32_t type = f.type == 'G'                          ? memotype::Object
                            : v.kind() == K::Text && f.type == 'M' ? memotype::Text
                                                                   : memotype::Binary;
            uint32_t old = 0;
            try {
                old = memoPointer(d, rec, f);
            } catch (const Error&) {
                old = 0;
            }
            // The memo file is written here at once, while the returned block number goes only
            // into rec. Until the caller stores the record, the table on disk keeps its former
            // pointer.
            uint32_t block = d.memo->write(old, type, v.asText());
            putMemoPointer(rec, f, block);
            return;
        }
        default:
            d.fail("field " + f.name + " of type '" + std::string(1, f.type) +
                   "' cannot be written");
    }
}

}  // namespace tb::xbase
