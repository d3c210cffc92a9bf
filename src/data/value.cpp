/*
 * Compares values and adjusts text. The caller names the text comparison on each call and the
 * engine's matching function does the work, while padding and case changes go byte by byte.
 */
#include "data/value.h"

#include <algorithm>

namespace tb::data {

int compareText(std::string_view a, std::string_view b, TextCompare how) {
    switch (how) {
        case TextCompare::Exact:
            return xbase::compareExact(a, b);
        case TextCompare::Full:
            return xbase::compareFull(a, b);
        case TextCompare::Shorter:
            return xbase::compareShorter(a, b);
    }
    return 0;
}

int compare(const Value& a, const Value& b, TextCompare how) {
    bool at = a.kind() == Value::Kind::Text || a.kind() == Value::Kind::Binary;
    bool bt = b.kind() == Value::Kind::Text || b.kind() == Value::Kind::Binary;
    // Text and binary may be mixed here; for other pairs of kinds, how has no effect.
    if (at && bt) return compareText(a.asText(), b.asText(), how);
    return xbase::compareValues(a, b);
}

std::string padRight(std::string_view s, size_t width) {
    // At width 5, "AB" gains three blanks and "ABCDEFG" is cut to "ABCDE".
    std::string r(s.substr(0, std::min(s.size(), width)));
    r.resize(width, ' ');
    return r;
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

}  // namespace tb::data
