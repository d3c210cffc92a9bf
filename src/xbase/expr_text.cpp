// Conversions of values to display text: STR(), DTOC(), TTOC() and TRANSFORM() pictures.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "xbase/expr_node.h"

namespace tb::xbase::exprimpl {

namespace {

using K = Value::Kind;

// Formats values either in fixed layouts, through strNumber, dtoc and ttoc, or by a picture,
// through transform. transform splits the picture into codes and mask and branches on the value's
// kind: numbers are finished in their own branch, while dates and text become a string that
// textByMask lays over the mask. transformWidth reads the same picture without a value to find the
// width to declare, so layout changes must be made in both. A number too large for its field comes
// out as asterisks, not as cut digits.
struct Picture {
    std::string codes;  // function codes after '@', upper case
    std::string mask;   // the template
    bool has(char c) const { return codes.find(c) != std::string::npos; }
};

Picture splitPicture(std::string_view pic) {
    Picture p;
    if (!pic.empty() && pic[0] == '@') {
        size_t sp = pic.find(' ');
        // The picture @L 9999 gives code L and mask 9999. Without a blank, as in @Z, everything
        // after the @ is codes and the mask stays empty.
        std::string_view codes = pic.substr(1, sp == std::string_view::npos ? pic.npos : sp - 1);
        for (char c : codes)
            p.codes += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (sp != std::string_view::npos) p.mask = std::string(pic.substr(sp + 1));
    } else {
        p.mask = std::string(pic);
    }
    return p;
}

bool isDigitSlot(char c) { return c == '9' || c == '#'; }
bool isTextSlot(char c) {
    return std::string_view("9#XANLY!")
               .find(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))) !=
           std::string_view::npos;
}

std::string upperAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Rounds |v| at dec places; false when it does not fit in int64 units.
bool absDigits(const Value& v, int dec, std::string& intPart, std::string& fracPart, bool& neg) {
    Decimal d;
    if (v.kind() == K::Double) {
        double x = v.asDouble();
        // The limit lies just under the largest int64, which has to hold the scaled value.
        if (!std::isfinite(x) || std::fabs(x) * std::pow(10.0, dec) >= 9e18) return false;
        d = Decimal::fromDouble(x, dec);
    } else {
        d = v.asDecimal().rescaled(dec);
    }
    neg = d.units < 0;
    std::string digits = std::to_string(neg ? -d.units : d.units);
    // Leaves at least one digit for the whole part: 0.05 at 2 places has units 5, is filled to 005
    // and splits into 0 and 05.
    if (static_cast<int>(digits.size()) <= dec)
        digits.insert(0, static_cast<size_t>(dec + 1) - digits.size(), '0');
    intPart = digits.substr(0, digits.size() - static_cast<size_t>(dec));
    fracPart = digits.substr(digits.size() - static_cast<size_t>(dec));
    return true;
}

std::string numberByMask(const Value& v, const Picture& p) {
    const std::string& mask = p.mask;
    size_t point = mask.find('.');
    int dec = 0;
    // The digit slots after the point set the rounding, so the fraction fills them exactly.
    if (point != std::string::npos)
        for (size_t i = point + 1; i < mask.size(); ++i) dec += isDigitSlot(mask[i]) ? 1 : 0;
    std::string ip, fp;
    bool neg = false;
    std::string stars(mask.size(), '*');
    if (!absDigits(v, dec, ip, fp, neg)) return stars;
    bool leadZeros = p.has('L');
    std::string out = mask;
    size_t end = point == std::string::npos ? mask.size() : point;
    // Integer digits fill from the right; separators show only between digits.
    size_t k = ip.size();
    bool signDone = !neg;
    int lastDigitSlot = -1;
    // For 1234.5 in 999,999.99 this writes 4, 3, 2, the comma and 1, then blanks the two slots
    // left over.
    for (size_t i = end; i-- > 0;) {
        char c = mask[i];
        if (isDigitSlot(c)) {
            if (k > 0) {
                out[i] = ip[--k];
                lastDigitSlot = static_cast<int>(i);
            } else if (!signDone && !leadZeros) {
                // The sign takes the first free slot left of the digits, so -5 in 999 becomes a
                // blank, the minus and 5.
                out[i] = '-';
                signDone = true;
            } else {
                out[i] = leadZeros ? '0' : ' ';
            }
        } else if (c == ',') {
            out[i] = k > 0 ? ',' : (leadZeros ? '0' : ' ');
        }
    }
    // Whole digits are left without a slot, as for 12345 in 999.
    if (k > 0) return stars;
    if (!signDone) {  // leading zeros: the sign takes the first slot
        size_t first = mask.find_first_of("9#");
        // The first slot already holds a digit, as for -123 in 999, and the sign would overwrite
        // it. With code L, -5 in 999 has room and gives -05.
        if (first == std::string::npos || static_cast<int>(first) == lastDigitSlot) return stars;
        out[first] = '-';
    }
    if (point != std::string::npos) {
        size_t f = 0;
        for (size_t i = point + 1; i < mask.size(); ++i)
            if (isDigitSlot(mask[i])) out[i] = f < fp.size() ? fp[f++] : '0';
    }
    return out;
}

std::string textByMask(const std::string& s, const Picture& p) {
    bool insert = p.has('R'), upper = p.has('!');
    std::string out;
    size_t j = 0;
    // The result has one character for each mask character: short text is filled with blanks and
    // the rest of a long one is dropped.
    for (char c : p.mask) {
        if (isTextSlot(c)) {
            char ch = j < s.size() ? s[j] : ' ';
            ++j;
            if (upper || c == '!')
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            out += ch;
        } else {
            out += c;
            // Under the mask 999-99, 12345 gives 123-45 with R. Without R the hyphen uses up the
            // 4, which leaves 123-5 and a blank.
            if (!insert) ++j;  // without R a literal stands in place of a character
        }
    }
    return out;
}

// plainNumber formats a Double in this width and transformWidth declares it, so both have to share
// the value.
constexpr int kPlainNumberWidth = 24;

std::string plainNumber(const Value& v, int dec) {
    if (v.kind() == K::Double) return trim(strNumber(v, kPlainNumberWidth, std::max(dec, 0)));
    return v.asDecimal().toString();
}

}  // namespace

std::string strNumber(const Value& v, int width, int dec) {
    if (width <= 0) return {};
    dec = std::clamp(dec, 0, 18);
    // Decimals give way first; only a whole part that does not fit gives asterisks.
    for (int k = dec; k >= 0; --k) {
        // Decimals also need room for the point and one whole digit.
        if (k > 0 && k + 2 > width) continue;
        // Each pass rounds the original value, not the previous result: 9.46 in width 1 gives 9,
        // not 10 by way of 9.5.
        Decimal d;
        if (v.kind() == K::Double) {
            double x = v.asDouble();
            if (!std::isfinite(x) || std::fabs(x) * std::pow(10.0, k) >= 9e18) continue;
            d = Decimal::fromDouble(x, k);
        } else {
            Decimal src = v.asDecimal();
            // Only a scale larger than the source's own multiplies the units, so only then can
            // they overflow.
            if (k > src.scale && std::fabs(src.toDouble()) * std::pow(10.0, k) >= 9e18) continue;
            d = src.rescaled(k);
        }
        std::string s = d.format(width, k);
        // An asterisk from format means the number was too wide. With width 6 and 2 decimals,
        // 1234.56 needs 7 characters, so the next pass gives 1234.6.
        if (s.find('*') == std::string::npos) return s;
    }
    return std::string(static_cast<size_t>(width), '*');
}

std::string dtoc(Date d) { return d.mdy(); }

std::string ttoc(DateTime t, int form) {
    int width = form == 1 ? 14 : form == 2 ? 11 : 22;
    // An empty value still fills the width of its form, which tTtoc declares.
    if (t.empty()) return std::string(static_cast<size_t>(width), ' ');
    int y, m, d;
    Date{t.jdn}.toYmd(y, m, d);
    // Milliseconds are dropped. 47105000 ms is 47105 seconds, or 13:05:05, shown as 01:05:05 PM.
    int secs = t.ms / 1000;
    int hh = secs / 3600, mi = secs / 60 % 60, ss = secs % 60;
    char buf[40];
    if (form == 1) {
        std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", y % 10000, m, d, hh, mi, ss);
        return buf;
    }
    // Hours 0 and 12 both show as 12; only AM or PM tells them apart.
    int h12 = hh % 12 == 0 ? 12 : hh % 12;
    const char* ampm = hh < 12 ? "AM" : "PM";
    if (form == 2) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s", h12, mi, ss, ampm);
    } else {
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d %s", m, d, y % 10000, h12, mi,
                      ss, ampm);
    }
    return buf;
}

std::string transform(const Value& v, std::string_view picture, int width, int dec) {
    Picture p = splitPicture(picture);
    std::string out;
    switch (v.kind()) {
        case K::Null:
            return ".NULL.";
        case K::Logical: {
            bool b = v.asLogical();
            std::string m = upperAscii(p.mask);
            if (!m.empty() && m[0] == 'Y') return b ? "Y" : "N";
            if (!m.empty() && m[0] == 'L') return b ? "T" : "F";
            return b ? ".T." : ".F.";
        }
        case K::Date:
            out = dtoc(v.asDate());
            break;
        case K::DateTime:
            out = ttoc(v.asDateTime(), 0);
            break;
        case K::Text:
        case K::Binary:
            out = v.asText();
            break;
        default: {
            // Tested before any formatting, so a zero is blank whatever the other codes ask for.
            if (p.has('Z') && v.asDouble() == 0.0)
                return std::string(
                    p.mask.empty() ? static_cast<size_t>(std::max(width, 0)) : p.mask.size(), ' ');
            if (p.mask.empty()) {
                out = plainNumber(v, dec);
                if (p.has('L') && width > 0 && static_cast<int>(out.size()) < width) {
                    bool neg = !out.empty() && out[0] == '-';
                    std::string digits = neg ? out.substr(1) : out;
                    size_t fill = static_cast<size_t>(width) - out.size();
                    // Zeros go between sign and digits: -42 in width 6 becomes -00042.
                    out = (neg ? "-" : "") + std::string(fill, '0') + digits;
                }
            } else {
                out = numberByMask(v, p);
                if (p.has('B')) {
                    std::string t = trim(out);
                    // Moves the blanks to the end and keeps the length.
                    out = t + std::string(out.size() - t.size(), ' ');
                }
            }
            // Comes after B, so with both codes the blanks B moved are removed.
            if (p.has('T')) out = trim(out);
            return out;
        }
    }
    // Numbers and logical values have already returned. textByMask applies the ! code itself, so
    // the separate conversion is for pictures without a mask.
    if (!p.mask.empty())
        out = textByMask(out, p);
    else if (p.has('!'))
        out = upperAscii(out);
    if (p.has('T')) out = trim(out);
    return out;
}

int transformWidth(Value::Kind kind, std::string_view picture, int width, int) {
    Picture p = splitPicture(picture);
    // A mask fixes the width whatever the value's own width is. Code T can make the text shorter,
    // never longer.
    if (!p.mask.empty() && kind != K::Logical) return static_cast<int>(p.mask.size());
    switch (kind) {
        case K::Logical:
            return p.mask.empty() ? 3 : 1;
        case K::Date:
            return 10;
        case K::DateTime:
            return 22;
        case K::Text:
        case K::Binary:
            return width;
        default:
            return kPlainNumberWidth;
    }
}

}  // namespace tb::xbase::exprimpl
