/*
 * Turns a typed value into the text a report shows. formatValue splits the picture into function
 * letters and a template, returns early for null, text, binary, logical and date values, and
 * brings the remaining numeric kinds to one decimal form that plainNumber writes out as digits.
 * The sign stays apart from the digits until the end, so that a number whose printed digits are
 * all zero carries no minus.
 */
#include "report/format.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "xbase/codepage.h"

namespace tb::report {
namespace {

// Digits of |units| at `scale` decimals, grouped when asked, without sign.
std::string plainNumber(xbase::Decimal d, int decimals, bool group) {
    xbase::Decimal r = d.rescaled(decimals);
    // One is added before negating and again after the cast, because the smallest signed value has
    // no positive counterpart; -5 goes through 4 to 5.
    uint64_t u =
        r.units < 0 ? static_cast<uint64_t>(-(r.units + 1)) + 1 : static_cast<uint64_t>(r.units);
    std::string digits = std::to_string(u);
    // At least one digit must stand before the point: 5 units at 2 decimals become "005", which
    // splits into "0" and "05".
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, static_cast<size_t>(decimals) - digits.size() + 1, '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    std::string frac = digits.substr(whole.size());
    // Working from the right keeps the positions still to come valid: 1234567 gets a comma at 4,
    // then at 1, giving 1,234,567.
    if (group) {
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<size_t>(i), ",");
    }
    return decimals > 0 ? whole + "." + frac : whole;
}

bool isZero(const xbase::Value& v) { return v.isNumeric() && v.asDouble() == 0.0; }

}  // namespace

std::string formatValue(const xbase::Value& v, std::string_view picture, int decimals) {
    bool blankZero = false, upper = false;
    std::string_view tmpl = picture;
    if (!tmpl.empty() && tmpl.front() == '@') {
        size_t end = tmpl.find(' ');
        // Without a blank the whole picture is functions, so "@Z" leaves the template empty and
        // the number keeps the decimals of its kind.
        std::string_view fns = tmpl.substr(1, end == std::string_view::npos ? tmpl.npos : end - 1);
        for (char c : fns) {
            if (c == 'Z' || c == 'z') blankZero = true;
            if (c == '!') upper = true;
        }
        tmpl = end == std::string_view::npos ? std::string_view{} : tmpl.substr(end + 1);
    }

    using K = xbase::Value::Kind;
    switch (v.kind()) {
        case K::Null:
            return {};
        case K::Text: {
            std::string s = v.asText();
            while (!s.empty() && s.back() == ' ') s.pop_back();
            // toupper needs the unsigned cast, since bytes above 127 may be negative as char. A
            // template has no effect on text.
            if (upper)
                for (char& c : s)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return s;
        }
        case K::Binary:
            return {};
        case K::Logical:
            return v.asLogical() ? ".T." : ".F.";
        case K::Date:
        case K::DateTime: {
            xbase::Date d = v.asDate();
            return d.empty() ? std::string() : d.mdy();
        }
        default:
            break;
    }
    if (blankZero && isZero(v)) return {};
    xbase::Decimal d;
    // The decimals argument counts only without a template and for kinds other than number,
    // currency and integer, which set their own below.
    int dec = decimals;
    if (v.kind() == K::Number) {
        d = v.asDecimal();
        if (tmpl.empty()) dec = d.scale;
    } else if (v.kind() == K::Currency) {
        // Currency units are ten-thousandths: 125000 is 12.50.
        d = xbase::Decimal{v.asCurrency().units, 4};
        if (tmpl.empty()) dec = 2;
    } else if (v.kind() == K::Integer) {
        d = xbase::Decimal{v.asInteger(), 0};
        if (tmpl.empty()) dec = 0;
    } else {
        d = xbase::Decimal::fromDouble(v.asDouble(), 9);
    }
    bool negative = d.units < 0;
    if (tmpl.empty()) {
        std::string s = plainNumber(d, dec, false);
        return negative && s.find_first_not_of("0.,") != std::string::npos ? "-" + s : s;
    }
    size_t point = tmpl.find('.');
    int tdec = 0;
    if (point != std::string_view::npos)
        for (size_t i = point + 1; i < tmpl.size(); ++i)
            if (tmpl[i] == '9' || tmpl[i] == '#') ++tdec;
    bool group = tmpl.find(',') != std::string_view::npos;
    std::string s = plainNumber(d, tdec, group);
    // The sign counts towards the width tested next: -123.45 has seven characters and prints as
    // six stars under "999.99".
    if (negative && s.find_first_not_of("0.,") != std::string::npos) s.insert(0, "-");
    // Too wide for the template: stars, as the family prints an overflow.
    if (s.size() > tmpl.size()) return std::string(tmpl.size(), '*');
    return s;
}

QString displayText(std::string_view bytes) {
    return QString::fromStdString(xbase::toUtf8(bytes, 0));
}

}  // namespace tb::report
