// Built-in functions of the expression language: result shape at compile time and evaluation.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "xbase/expr_node.h"

namespace tb::xbase::exprimpl {

namespace {

using K = Value::Kind;
using Args = std::vector<Value>;

// Implements the functions an expression can call as a constant table that pairs a shape function
// with an evaluation function for each name. findFunction returns a table row; its shape function
// checks argument kinds and writes kind, width and decimals into the call node, and its evaluation
// function turns argument values into a result. Shape functions have no run-time values, so they
// work from constant arguments and declared widths. The two halves share defaults, limits and
// result kinds, so a change to one usually needs the same change in the other.
bool isText(K k) { return k == K::Text || k == K::Binary; }

// The error points at argument i, so that argument must exist whenever ok is false.
void need(const Node& n, size_t i, bool ok) {
    if (!ok) throw ExprError("Function argument value, type, or count is invalid", n.args[i]->pos);
}
void needText(const Node& n, size_t i) { need(n, i, isText(n.args[i]->kind)); }
void needNumber(const Node& n, size_t i) { need(n, i, isNumericKind(n.args[i]->kind)); }
void needDate(const Node& n, size_t i) { need(n, i, isDateKind(n.args[i]->kind)); }

// Value of a constant numeric argument, or def when absent or not constant.
int constInt(const Node& n, size_t i, int def) {
    if (i >= n.args.size() || !n.args[i]->isConst() || !isNumericKind(n.args[i]->constant.kind()))
        return def;
    double v = n.args[i]->constant.asDouble();
    // Clamping comes before the cast because converting a double outside the range of int is
    // undefined. The cast drops the fraction, so 2.9 gives 2, as argInt does at run time.
    return static_cast<int>(std::clamp(v, -1e6, 1e6));
}

// Run-time counterpart of constInt; def stands in for an optional argument that was left out.
int argInt(const Args& a, size_t i, int def) {
    if (i >= a.size()) return def;
    return static_cast<int>(std::clamp(std::trunc(a[i].asDouble()), -1e6, 1e6));
}

void shape(Node& n, K kind, int width, int dec = 0) {
    n.kind = kind;
    n.width = std::max(0, width);
    n.decimals = dec;
}

// Common type of alternatives (IIF, MAX, NVL): numbers mix, other kinds must agree.
void mergeShape(Node& n, size_t from) {
    // The argument at from must exist. IIF passes 1 to keep its condition out of the merge.
    const Node& first = *n.args[from];
    K kind = first.kind;
    int width = first.width, dec = first.decimals;
    for (size_t i = from + 1; i < n.args.size(); ++i) {
        const Node& a = *n.args[i];
        // Two different numeric kinds meet in Double if either is Double, otherwise in Number.
        if (isNumericKind(kind) && isNumericKind(a.kind)) {
            if (a.kind != kind)
                kind = (kind == K::Double || a.kind == K::Double) ? K::Double : K::Number;
        } else if (!(isText(kind) && isText(a.kind)) && a.kind != kind) {
            // A null alternative takes the kind of the next one that is not null, so null followed
            // by a date is a date.
            if (kind == K::Null)
                kind = a.kind;
            else if (a.kind != K::Null)
                typeMismatch(a.pos);
        }
        // Which alternative wins is known only per row, so the shape takes the largest of each:
        // widths 5 and 8 with 0 and 2 decimals give 8 and 2.
        width = std::max(width, a.width);
        dec = std::max(dec, a.decimals);
    }
    shape(n, kind, width, dec);
}

// Brings a number to the kind mergeShape declared, so that IIF, MAX, MIN and NVL give one numeric
// kind whichever alternative wins. Other values pass through unchanged.
Value asKind(const Value& v, K kind) {
    if (kind == K::Double && v.isNumeric() && v.kind() != K::Double)
        return Value::dbl(v.asDouble());
    if (kind == K::Number && v.isNumeric() && v.kind() != K::Number)
        return Value::number(v.asDecimal());
    return v;
}

// Works on single bytes: a to z and 0xE0 to 0xFE, except 0xF7, move down by 32, so 0xE9 becomes
// 0xC9. The length never changes, which tSameText relies on. lowerText mirrors these ranges and
// must stay in step.
std::string upperText(std::string s) {
    for (char& c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z')
            c = static_cast<char>(u - 32);
        else if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
            c = static_cast<char>(u - 32);
    }
    return s;
}
std::string lowerText(std::string s) {
    for (char& c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z')
            c = static_cast<char>(u + 32);
        else if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
            c = static_cast<char>(u + 32);
    }
    return s;
}

// Strips blanks only; tabs and other white space stay.
std::string rtrim(const std::string& s) {
    size_t n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}
std::string ltrim(const std::string& s) {
    size_t n = s.find_first_not_of(' ');
    // Text made only of blanks needs its own case, since substr throws when it starts at npos.
    return n == std::string::npos ? std::string() : s.substr(n);
}

std::string toText(const Value& v) { return transform(v, "", 0, 0); }

// --- shapes ---------------------------------------------------------------------------

void tStr(Node& n) {
    needNumber(n, 0);
    for (size_t i = 1; i < n.args.size(); ++i) needNumber(n, i);
    // The default of 10 and the limits 0 to 255 are the same as in eStr.
    int w = std::clamp(constInt(n, 1, 10), 0, 255);
    shape(n, K::Text, w, 0);
}
void tDtos(Node& n) {
    needDate(n, 0);
    shape(n, K::Text, 8);
}
void tDtoc(Node& n) {
    needDate(n, 0);
    // Form 1 is the eight digits of DTOS; other forms give the ten characters of mm/dd/yyyy. eDtoc
    // makes the same choice.
    shape(n, K::Text, constInt(n, 1, 0) == 1 ? 8 : 10);
}
void tTtoc(Node& n) {
    needDate(n, 0);
    int form = constInt(n, 1, 0);
    // These widths repeat the ones ttoc uses for the same form numbers.
    shape(n, K::Text, form == 1 ? 14 : form == 2 ? 11 : 22);
}
void tCtod(Node& n) {
    needText(n, 0);
    shape(n, K::Date, 8);
}
// For functions whose result is never longer than their input. Trimming can shorten it, so the
// declared width is an upper limit.
void tSameText(Node& n) {
    needText(n, 0);
    shape(n, K::Text, n.args[0]->width);
}
void tLeftRight(Node& n) {
    needText(n, 0);
    needNumber(n, 1);
    int w = n.args[0]->width;
    // A count that is not constant falls back to the full width, the longest result possible. For
    // a text 10 wide, a count of 4 gives 4 and a count of 20 gives 10.
    shape(n, K::Text, std::clamp(constInt(n, 1, w), 0, w));
}
void tSubstr(Node& n) {
    needText(n, 0);
    needNumber(n, 1);
    if (n.args.size() > 2) needNumber(n, 2);
    int w = n.args[0]->width;
    int start = constInt(n, 1, 1);
    // Width 10 and start 3 leave 8 characters, so a length of 20 is cut to 8. A start below 1
    // leaves none, because eSubstr returns empty text for it.
    int rest = start < 1 ? 0 : std::max(0, w - start + 1);
    shape(n, K::Text, std::clamp(constInt(n, 2, rest), 0, rest));
}
void tPad(Node& n) {
    needNumber(n, 1);
    if (n.args.size() > 2) needText(n, 2);
    // The first argument is not checked, since pad turns other kinds into text.
    shape(n, K::Text, std::clamp(constInt(n, 1, n.args[0]->width), 0, 65535));
}
void tSpace(Node& n) {
    needNumber(n, 0);
    shape(n, K::Text, std::clamp(constInt(n, 0, 0), 0, 65535));
}
void tReplicate(Node& n) {
    needText(n, 0);
    needNumber(n, 1);
    shape(n, K::Text, n.args[0]->width * std::clamp(constInt(n, 1, 1), 0, 65535));
}
void tVal(Node& n) {
    needText(n, 0);
    shape(n, K::Number, 10, 2);
}
void tInt(Node& n) {
    needNumber(n, 0);
    shape(n, n.args[0]->kind == K::Double ? K::Double : K::Number, n.args[0]->width, 0);
}
void tRound(Node& n) {
    needNumber(n, 0);
    needNumber(n, 1);
    const Node& a = *n.args[0];
    // ROUND(x, -2) still shows 0 decimals, so the lower limit here is 0 although eRound accepts
    // negative places.
    shape(n, a.kind == K::Double ? K::Double : K::Number, a.width,
          std::clamp(constInt(n, 1, a.decimals), 0, 9));
}
void tAbs(Node& n) {
    needNumber(n, 0);
    const Node& a = *n.args[0];
    shape(n, a.kind == K::Double ? K::Double : K::Number, a.width, a.decimals);
}
void tIif(Node& n) {
    need(n, 0, n.args[0]->kind == K::Logical);
    mergeShape(n, 1);
}
void tMaxMin(Node& n) {
    for (size_t i = 0; i < n.args.size(); ++i)
        need(n, i, n.args[i]->kind != K::Logical && n.args[i]->kind != K::Binary);
    mergeShape(n, 0);
}
void tNvl(Node& n) { mergeShape(n, 0); }
void tLogical(Node& n) { shape(n, K::Logical, 1); }
void tRecno(Node& n) { shape(n, K::Number, 10); }
void tDatePart(Node& n) {
    needDate(n, 0);
    // The name comes from the table row, not from the expression, so the abbreviation MONT is
    // still seen as MONTH.
    shape(n, K::Number, std::strcmp(n.fn->name, "YEAR") == 0 ? 4 : 2);
}
void tLen(Node& n) {
    needText(n, 0);
    shape(n, K::Number, 10);
}
void tAt(Node& n) {
    needText(n, 0);
    needText(n, 1);
    if (n.args.size() > 2) needNumber(n, 2);
    shape(n, K::Number, 10);
}
void tChr(Node& n) {
    needNumber(n, 0);
    shape(n, K::Text, 1);
}
void tAsc(Node& n) {
    needText(n, 0);
    shape(n, K::Number, 3);
}
void tTransform(Node& n) {
    if (n.args.size() > 1) {
        needText(n, 1);
        // The picture decides the result width, so it must be known before any row is read.
        need(n, 1, n.args[1]->isConst());
    }
    const Node& a = *n.args[0];
    std::string pic = n.args.size() > 1 ? n.args[1]->constant.asText() : std::string();
    shape(n, K::Text, transformWidth(a.kind, pic, a.width, a.decimals));
}
void tDate(Node& n) {
    // Fails only for one or two arguments, so argument 0 exists when the error needs its position.
    need(n, 0, n.args.empty() || n.args.size() == 3);
    for (size_t i = 0; i < n.args.size(); ++i) needNumber(n, i);
    shape(n, K::Date, 8);
}
void tBetween(Node& n) {
    for (size_t i = 1; i < n.args.size(); ++i) {
        K a = n.args[0]->kind, b = n.args[i]->kind;
        // Comparing each argument with the first serves both BETWEEN and INLIST. The final
        // equality admits kinds outside the three groups, such as logical with logical.
        bool ok = (isNumericKind(a) && isNumericKind(b)) || (isText(a) && isText(b)) ||
                  (isDateKind(a) && isDateKind(b)) || a == b;
        if (!ok) typeMismatch(n.args[i]->pos);
    }
    shape(n, K::Logical, 1);
}

// --- evaluation -----------------------------------------------------------------------

Value eStr(const Node&, const Args& a, const Row&) {
    return Value::text(strNumber(a[0], std::clamp(argInt(a, 1, 10), 0, 255), argInt(a, 2, 0)));
}
Value eDtos(const Node&, const Args& a, const Row&) { return Value::text(a[0].asDate().dtos()); }
Value eDtoc(const Node&, const Args& a, const Row&) {
    Date d = a[0].asDate();
    return Value::text(argInt(a, 1, 0) == 1 ? d.dtos() : dtoc(d));
}
Value eTtoc(const Node&, const Args& a, const Row&) {
    // A plain date counts as midnight of that day.
    DateTime t = a[0].kind() == K::DateTime ? a[0].asDateTime() : DateTime{a[0].asDate().jdn, 0};
    return Value::text(ttoc(t, argInt(a, 1, 0)));
}

// mm/dd/yy[yy], two-digit years in 1900, and ^yyyy-mm-dd; anything else is the empty date.
Value eCtod(const Node&, const Args& a, const Row&) {
    std::string s = ltrim(rtrim(a[0].asText()));
    int part[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    bool iso = !s.empty() && s[0] == '^';
    size_t i = iso ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
        // Each group takes one to four digits. Text after the third group is not looked at, so
        // 12/31/1999 10:00 gives the date alone.
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits[k] < 4) {
            part[k] = part[k] * 10 + (s[i++] - '0');
            ++digits[k];
        }
        if (digits[k] == 0) return Value::date(Date{});
        if (k < 2) {
            if (i >= s.size() || std::strchr("/-.", s[i]) == nullptr) return Value::date(Date{});
            ++i;
        }
    }
    int y = iso ? part[0] : part[2], m = iso ? part[1] : part[0], d = iso ? part[2] : part[1];
    // Tests the number of digits, not the value: 12/31/99 means 1999, while 12/31/0099 stays in
    // year 99.
    if (!iso && digits[2] <= 2) y += 1900;
    Date r = Date::fromYmd(y, m, d);
    int cy, cm, cd;
    // A day that does not exist is caught by converting back and comparing the parts; any
    // difference gives the empty date.
    r.toYmd(cy, cm, cd);
    return Value::date(cy == y && cm == m && cd == d ? r : Date{});
}
Value eUpper(const Node&, const Args& a, const Row&) {
    return Value::text(upperText(a[0].asText()));
}
Value eLower(const Node&, const Args& a, const Row&) {
    return Value::text(lowerText(a[0].asText()));
}
Value eAlltrim(const Node&, const Args& a, const Row&) {
    return Value::text(ltrim(rtrim(a[0].asText())));
}
Value eRtrim(const Node&, const Args& a, const Row&) { return Value::text(rtrim(a[0].asText())); }
Value eLtrim(const Node&, const Args& a, const Row&) { return Value::text(ltrim(a[0].asText())); }
Value eLeft(const Node&, const Args& a, const Row&) {
    const std::string& s = a[0].asText();
    // A negative count would become a huge size_t, so it is raised to 0. A count past the end
    // needs no test because substr stops there.
    return Value::text(s.substr(0, static_cast<size_t>(std::max(0, argInt(a, 1, 0)))));
}
Value eRight(const Node&, const Args& a, const Row&) {
    const std::string& s = a[0].asText();
    // Capped at the text length, otherwise s.size() - n would wrap around.
    size_t n = std::min(s.size(), static_cast<size_t>(std::max(0, argInt(a, 1, 0))));
    return Value::text(s.substr(s.size() - n));
}
Value eSubstr(const Node&, const Args& a, const Row&) {
    const std::string& s = a[0].asText();
    int start = argInt(a, 1, 1);
    // A start of 0 would wrap to a huge offset, and one far past the end would make substr throw,
    // so both give empty text.
    if (start < 1 || static_cast<size_t>(start) > s.size()) return Value::text("");
    size_t len =
        a.size() > 2 ? static_cast<size_t>(std::max(0, argInt(a, 2, 0))) : std::string::npos;
    return Value::text(s.substr(static_cast<size_t>(start - 1), len));
}
Value pad(const Args& a, int where) {  // 0 left, 1 right, 2 both
    std::string s = isText(a[0].kind()) ? a[0].asText() : toText(a[0]);
    size_t n = static_cast<size_t>(std::clamp(argInt(a, 1, 0), 0, 65535));
    // Only the first character of the fill text is used; a missing or empty one means a blank.
    char fill = a.size() > 2 && !a[2].asText().empty() ? a[2].asText()[0] : ' ';
    // Text that is too long keeps its first n characters, even for PADL.
    if (s.size() >= n) return Value::text(s.substr(0, n));
    size_t extra = n - s.size();
    // When centring, an odd blank goes to the right: abc in 6 gets 1 before and 2 after.
    size_t left = where == 0 ? extra : where == 1 ? 0 : extra / 2;
    return Value::text(std::string(left, fill) + s + std::string(extra - left, fill));
}
Value ePadl(const Node&, const Args& a, const Row&) { return pad(a, 0); }
Value ePadr(const Node&, const Args& a, const Row&) { return pad(a, 1); }
Value ePadc(const Node&, const Args& a, const Row&) { return pad(a, 2); }
Value eSpace(const Node&, const Args& a, const Row&) {
    return Value::text(
        std::string(static_cast<size_t>(std::clamp(argInt(a, 0, 0), 0, 65535)), ' '));
}
Value eReplicate(const Node&, const Args& a, const Row&) {
    std::string r;
    int n = std::clamp(argInt(a, 1, 0), 0, 65535);
    // The size is tested before each copy, so the result can pass 16 MiB by less than one copy.
    for (int i = 0; i < n && r.size() < 16 * 1024 * 1024; ++i) r += a[0].asText();
    return Value::text(r);
}
// The leading number of a text: blanks, sign, digits, point, digits; 0 when none.
Value eVal(const Node&, const Args& a, const Row&) {
    const std::string& s = a[0].asText();
    size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return Value::number(Decimal{});
    size_t j = i;
    if (s[j] == '-' || s[j] == '+') ++j;
    bool dot = false;
    // Stops at the first character that cannot continue the number, so -12.5kg yields -12.5. A
    // second point ends it too.
    while (j < s.size() &&
           (std::isdigit(static_cast<unsigned char>(s[j])) || (s[j] == '.' && !dot))) {
        dot = dot || s[j] == '.';
        ++j;
    }
    Decimal d;
    std::string num = s.substr(i, j - i);
    // Text this long, sign and point included, may exceed the 64-bit units of a Decimal. It goes
    // through double and keeps 2 decimals, the number tVal declares.
    if (num.size() > 18) return Value::number(Decimal::fromDouble(std::atof(num.c_str()), 2));
    if (!Decimal::parse(num, d)) d = Decimal{};
    return Value::number(d);
}
Value eInt(const Node&, const Args& a, const Row&) {
    if (a[0].kind() == K::Double) return Value::dbl(std::trunc(a[0].asDouble()));
    Decimal d = a[0].asDecimal();
    int64_t p = 1;
    for (int i = 0; i < d.scale; ++i) p *= 10;
    // Integer division cuts toward zero: 1.99, held as units 199 and scale 2, gives 1, and -1.99
    // gives -1.
    return Value::number(Decimal{d.units / p, 0});
}
Value eRound(const Node&, const Args& a, const Row&) {
    int places = std::clamp(argInt(a, 1, 0), -18, 9);
    if (a[0].kind() == K::Double) {
        double v = a[0].asDouble();
        // Decimal units are 64-bit integers, so this route is only for values small enough to
        // scale: below 1e15 for 2 places. Larger and non-finite values use plain floating point
        // below.
        if (places >= 0 && std::isfinite(v) && std::fabs(v) < 1e17 / std::pow(10.0, places))
            return Value::dbl(Decimal::fromDouble(v, places).toDouble());
        double p = std::pow(10.0, -places);
        return Value::dbl(std::round(v / p) * p);
    }
    Decimal d = a[0].asDecimal();
    if (places >= 0) return Value::number(d.rescaled(places));
    // A shift of more than 18 digits gives 0 at once, since 10 to the 19th does not fit in an
    // int64.
    if (d.scale - places > 18) return Value::number(Decimal{});
    // For 1234.5 at -2 places, units 12345 are read with scale 3 as 12.345 and rounded to 12, and
    // the loop multiplies back to 1200.
    Decimal r = Decimal{d.units, d.scale - places}.rescaled(0);  // shift, round, shift back
    for (int i = 0; i < -places; ++i) {
        // When the next multiplication would overflow, the remaining powers of ten are applied in
        // double, so the result changes kind instead of wrapping.
        if (r.units > INT64_MAX / 10 || r.units < INT64_MIN / 10)
            return Value::dbl(static_cast<double>(r.units) * std::pow(10.0, -places - i));
        r.units *= 10;
    }
    return Value::number(r);
}
Value eAbs(const Node&, const Args& a, const Row&) {
    if (a[0].kind() == K::Double) return Value::dbl(std::fabs(a[0].asDouble()));
    Decimal d = a[0].asDecimal();
    return Value::number(Decimal{d.units < 0 ? -d.units : d.units, d.scale});
}
Value eIif(const Node& n, const Args& a, const Row&) {
    return asKind(a[0].asLogical() ? a[1] : a[2], n.kind);
}
Value eEmpty(const Node&, const Args& a, const Row&) {
    // The table marks EMPTY as null-safe, so a null arrives here and is answered with false.
    return Value::logical(!a[0].isNull() && a[0].empty());
}
Value eDeleted(const Node&, const Args&, const Row& r) { return Value::logical(r.deleted()); }
Value eRecno(const Node&, const Args&, const Row& r) {
    return Value::number(Decimal{static_cast<int64_t>(r.recno()), 0});
}
Value eDatePart(const Node& n, const Args& a, const Row&) {
    int y, m, d;
    a[0].asDate().toYmd(y, m, d);
    // The first letter tells YEAR, MONTH and DAY apart; another function sharing this evaluator
    // would need a letter of its own.
    char which = n.fn->name[0];
    return Value::number(Decimal{which == 'Y' ? y : which == 'M' ? m : d, 0});
}
Value eLen(const Node&, const Args& a, const Row&) {
    // Counts bytes, trailing blanks included.
    return Value::number(Decimal{static_cast<int64_t>(a[0].asText().size()), 0});
}
Value eAt(const Node&, const Args& a, const Row&) {
    const std::string &needle = a[0].asText(), &hay = a[1].asText();
    int occurrence = argInt(a, 2, 1);
    // An empty needle would match at every position, so it is treated as not found.
    if (needle.empty() || occurrence < 1) return Value::number(Decimal{});
    size_t pos = 0;
    // Each search resumes one character after the last match, so matches may overlap: the second
    // aa in aaaa is at position 2, counting from 1.
    for (int k = 1;; ++k, ++pos) {
        pos = hay.find(needle, pos);
        if (pos == std::string::npos) return Value::number(Decimal{});
        if (k == occurrence) return Value::number(Decimal{static_cast<int64_t>(pos) + 1, 0});
    }
}
Value eChr(const Node&, const Args& a, const Row&) {
    // Only the low byte counts, so 321 gives the same character as 65.
    return Value::text(std::string(1, static_cast<char>(argInt(a, 0, 0) & 0xFF)));
}
Value eAsc(const Node&, const Args& a, const Row&) {
    const std::string& s = a[0].asText();
    // Going through unsigned char keeps bytes from 128 up positive.
    return Value::number(Decimal{s.empty() ? 0 : static_cast<unsigned char>(s[0]), 0});
}
Value eMax(const Node& n, const Args& a, const Row&) {
    size_t best = 0;
    for (size_t i = 1; i < a.size(); ++i)
        if (compareValues(a[i], a[best]) > 0) best = i;
    return asKind(a[best], n.kind);
}
Value eMin(const Node& n, const Args& a, const Row&) {
    size_t best = 0;
    for (size_t i = 1; i < a.size(); ++i)
        if (compareValues(a[i], a[best]) < 0) best = i;
    return asKind(a[best], n.kind);
}
Value eNvl(const Node& n, const Args& a, const Row&) {
    // Works only because the NVL row is null-safe; otherwise a null first argument would make the
    // whole call null.
    return asKind(a[0].isNull() ? a[1] : a[0], n.kind);
}
Value eTransform(const Node& n, const Args& a, const Row&) {
    const Node& src = *n.args[0];
    // Width and decimals come from the argument's node. transform uses them for blank or zero
    // filling and for the decimals of a Double.
    return Value::text(
        transform(a[0], a.size() > 1 ? a[1].asText() : std::string(), src.width, src.decimals));
}
Value eDate(const Node&, const Args& a, const Row&) {
    // This result depends on the current day, so the table does not mark DATE as pure.
    if (a.empty()) return Value::date(Date::today());
    int y = argInt(a, 0, 0), m = argInt(a, 1, 0), d = argInt(a, 2, 0);
    Date r = Date::fromYmd(y, m, d);
    int cy, cm, cd;
    r.toYmd(cy, cm, cd);
    return Value::date(cy == y && cm == m && cd == d ? r : Date{});
}
Value eBetween(const Node&, const Args& a, const Row&) {
    // Both limits belong to the range.
    return Value::logical(compareValues(a[0], a[1]) >= 0 && compareValues(a[0], a[2]) <= 0);
}
Value eInlist(const Node&, const Args& a, const Row&) {
    for (size_t i = 1; i < a.size(); ++i)
        if (compareValues(a[0], a[i]) == 0) return Value::logical(true);
    return Value::logical(false);
}

constexpr int kMany = 255;

// DELETED and RECNO must not be pure: with no arguments, the condition that every argument is
// constant holds trivially, and folding would freeze one row's answer. IIF, EMPTY and NVL are
// null-safe because they must see a null themselves. Names are upper case, as findFunction
// compares them exactly.
const FuncDef kFunctions[] = {
    {"STR", 1, 3, tStr, eStr, true, false},
    {"DTOS", 1, 1, tDtos, eDtos, true, false},
    {"DTOC", 1, 2, tDtoc, eDtoc, true, false},
    {"TTOC", 1, 2, tTtoc, eTtoc, true, false},
    {"CTOD", 1, 1, tCtod, eCtod, true, false},
    {"UPPER", 1, 1, tSameText, eUpper, true, false},
    {"LOWER", 1, 1, tSameText, eLower, true, false},
    {"ALLTRIM", 1, 1, tSameText, eAlltrim, true, false},
    {"TRIM", 1, 1, tSameText, eRtrim, true, false},
    {"RTRIM", 1, 1, tSameText, eRtrim, true, false},
    {"LTRIM", 1, 1, tSameText, eLtrim, true, false},
    {"LEFT", 2, 2, tLeftRight, eLeft, true, false},
    {"RIGHT", 2, 2, tLeftRight, eRight, true, false},
    {"SUBSTR", 2, 3, tSubstr, eSubstr, true, false},
    {"PADL", 2, 3, tPad, ePadl, true, false},
    {"PADR", 2, 3, tPad, ePadr, true, false},
    {"PADC", 2, 3, tPad, ePadc, true, false},
    {"SPACE", 1, 1, tSpace, eSpace, true, false},
    {"REPLICATE", 2, 2, tReplicate, eReplicate, true, false},
    {"VAL", 1, 1, tVal, eVal, true, false},
    {"INT", 1, 1, tInt, eInt, true, false},
    {"ROUND", 2, 2, tRound, eRound, true, false},
    {"ABS", 1, 1, tAbs, eAbs, true, false},
    {"IIF", 3, 3, tIif, eIif, true, true},
    {"EMPTY", 1, 1, tLogical, eEmpty, true, true},
    {"DELETED", 0, 0, tLogical, eDeleted, false, false},
    {"RECNO", 0, 0, tRecno, eRecno, false, false},
    {"YEAR", 1, 1, tDatePart, eDatePart, true, false},
    {"MONTH", 1, 1, tDatePart, eDatePart, true, false},
    {"DAY", 1, 1, tDatePart, eDatePart, true, false},
    {"LEN", 1, 1, tLen, eLen, true, false},
    {"AT", 2, 3, tAt, eAt, true, false},
    {"CHR", 1, 1, tChr, eChr, true, false},
    {"ASC", 1, 1, tAsc, eAsc, true, false},
    {"MAX", 2, kMany, tMaxMin, eMax, true, false},
    {"MIN", 2, kMany, tMaxMin, eMin, true, false},
    {"NVL", 2, 2, tNvl, eNvl, true, true},
    {"TRANSFORM", 1, 2, tTransform, eTransform, true, false},
    {"DATE", 0, 3, tDate, eDate, false, false},
    {"BETWEEN", 3, 3, tBetween, eBetween, true, false},
    {"INLIST", 2, kMany, tBetween, eInlist, true, false},
};

}  // namespace

const FuncDef* findFunction(std::string_view name) {
    // Exact names go first, so short ones such as AT are found before the four-letter rule
    // applies.
    for (const auto& f : kFunctions)
        if (name == f.name) return &f;
    if (name.size() < 4) return nullptr;
    const FuncDef* found = nullptr;
    for (const auto& f : kFunctions) {
        // REPL finds REPLICATE, but a prefix shared by two names finds nothing. Adding a function
        // can therefore disable an abbreviation that worked before.
        if (std::string_view(f.name).substr(0, name.size()) == name) {
            if (found) return nullptr;  // ambiguous
            found = &f;
        }
    }
    return found;
}

}  // namespace tb::xbase::exprimpl
