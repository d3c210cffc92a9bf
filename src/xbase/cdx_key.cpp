/*
 * Turns values into byte strings that an index can order by comparing unsigned bytes. keyTypeFor
 * first settles the kind, width and nullability of a tag's keys. encodeKey and seekKey then hand
 * that type and a value to body, which picks the encoding by the key's kind and throws when the
 * value does not suit it. Numbers, dates and date-times share the doubleKey form, which
 * doubleFromKey undoes. The two entry points differ only in whether short text is padded.
 */
#include "xbase/cdx_key.h"

#include <bit>
#include <cstring>

namespace tb::xbase::cdx {

KeyType keyTypeFor(Value::Kind kind, int textWidth, bool nullable) {
    KeyType t;
    t.nullable = nullable;
    switch (kind) {
        case Value::Kind::Text:
        case Value::Kind::Binary:
            // Binary results are keyed as text, so they take the text width and KeyType::fill
            // gives a space for them.
            t.kind = Value::Kind::Text;
            t.width = textWidth;
            break;
        case Value::Kind::Integer:
            t.kind = kind;
            t.width = 4;
            break;
        case Value::Kind::Logical:
            t.kind = kind;
            t.width = 1;
            break;
        case Value::Kind::Number:
        case Value::Kind::Double:
        case Value::Kind::Currency:
        case Value::Kind::Date:
        case Value::Kind::DateTime:
            t.kind = kind;
            t.width = 8;
            break;
        case Value::Kind::Null:
            throw Error("an index key can not be of unknown type");
    }
    return t;
}

std::string doubleKey(double v) {
    if (v == 0) v = 0;  // -0 sorts with +0
    uint64_t bits = std::bit_cast<uint64_t>(v);
    // Raw bits of negative doubles grow as the value falls, so inverting them restores the order
    // and clears the top bit, below the positives. 1.0 (3FF0...) becomes BFF0..., and -1.0
    // (BFF0...) becomes 400FFF...
    bits = (bits >> 63) ? ~bits : (bits | (uint64_t(1) << 63));
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i) out[size_t(i)] = char(uint8_t(bits >> (56 - 8 * i)));
    return out;
}

// Needs eight bytes from at onwards; a set top bit marks a value that was not negative.
double doubleFromKey(const std::string& key, size_t at) {
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) bits = (bits << 8) | uint8_t(key[at + i]);
    bits = (bits >> 63) ? (bits & ~(uint64_t(1) << 63)) : ~bits;
    return std::bit_cast<double>(bits);
}

namespace {

std::string body(const KeyType& type, const Value& v, bool padText) {
    using K = Value::Kind;
    // NULL keys are all zero bytes, so they sort first.
    if (v.isNull()) return std::string(size_t(type.width), '\0');
    switch (type.kind) {
        case K::Text: {
            if (!v.isText() && v.kind() != K::Binary)
                throw Error("a text index key needs a text value");
            std::string s = v.asText();
            if (s.size() > size_t(type.width)) s.resize(size_t(type.width));
            if (padText) s.resize(size_t(type.width), ' ');
            return s;
        }
        case K::Integer: {
            uint32_t u;
            if (v.kind() == K::Integer) {
                u = uint32_t(v.asInteger());
            } else if (v.isNumeric()) {
                u = uint32_t(int32_t(v.asDouble()));
            } else {
                throw Error("an integer index key needs a number");
            }
            // Flipping the sign bit puts negatives first: -1 gives 7FFFFFFF, 0 gives 80000000.
            u ^= 0x80000000u;
            std::string out(4, '\0');
            for (int i = 0; i < 4; ++i) out[size_t(i)] = char(uint8_t(u >> (24 - 8 * i)));
            return out;
        }
        case K::Logical:
            if (v.kind() != K::Logical) throw Error("a logical index key needs a logical value");
            return v.asLogical() ? "T" : "F";
        case K::Date:
        case K::DateTime:
            // A date key takes either kind, since both become a day count: a plain date equals
            // midnight, and noon (43200000 ms) adds 0.5.
            if (v.kind() == K::Date) return doubleKey(double(v.asDate().jdn));
            if (v.kind() == K::DateTime) {
                DateTime t = v.asDateTime();
                return doubleKey(double(t.jdn) + double(t.ms) / 86400000.0);
            }
            throw Error("a date index key needs a date");
        default:
            if (!v.isNumeric()) throw Error("a numeric index key needs a number");
            return doubleKey(v.asDouble());
    }
}

}  // namespace

std::string encodeKey(const KeyType& type, const Value& v) {
    std::string b = body(type, v, true);
    if (!type.nullable) return b;
    // The prefix keeps NULL below a real key whose body is also all zero bytes.
    return std::string(1, v.isNull() ? '\0' : '\x80') + b;
}

// Text over the width is still cut. "AB" for width 5 gives two bytes, or three with the null
// prefix.
std::string seekKey(const KeyType& type, const Value& v) {
    std::string b = body(type, v, false);
    if (!type.nullable) return b;
    return std::string(1, v.isNull() ? '\0' : '\x80') + b;
}

}  // namespace tb::xbase::cdx
