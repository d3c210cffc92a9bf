// Operators of the expression language: their result types and their evaluation.
#include <algorithm>
#include <cmath>

#include "xbase/expr_node.h"

namespace tb::xbase::exprimpl {

namespace {

using K = Value::Kind;

bool isTextKind(K k) { return k == K::Text || k == K::Binary; }

// Numbers computed exactly stay Decimal; anything with a double side is a double.
bool exactNumber(K k) { return k == K::Number || k == K::Integer || k == K::Currency; }

// True when units of both sides, brought to a common scale (or multiplied), stay well
// inside int64; otherwise the operation falls back to doubles.
bool exactFits(Decimal x, Decimal y, Op op) {
    double a = std::fabs(static_cast<double>(x.units)), b = std::fabs(static_cast<double>(y.units));
    if (op == Op::Mul) return a * b < 4e18;
    int scale = std::max(x.scale, y.scale);
    // Aligning 1.5 (15 units, scale 1) with 0.25 (25 units, scale 2) gives 150 and 25. A product
    // needs no alignment and is tested above on the raw units.
    a *= std::pow(10.0, scale - x.scale);
    b *= std::pow(10.0, scale - y.scale);
    return a < 4e18 && b < 4e18;
}

// Tries exact Decimal arithmetic, then a double calculation rounded back to a Decimal, then a
// plain double. The last can occur even for operands typed exact, so the value's kind may be
// Double where the node says Number.
Value numeric(const Value& a, const Value& b, Op op) {
    if (a.kind() != K::Double && b.kind() != K::Double && op != Op::Div &&
        exactFits(a.asDecimal(), b.asDecimal(), op)) {
        Decimal x = a.asDecimal(), y = b.asDecimal();
        switch (op) {
            case Op::Add:
                return Value::number(x + y);
            case Op::Sub:
                return Value::number(x - y);
            case Op::Mul:
                return Value::number(x * y);
            case Op::Mod: {
                // A zero divisor returns the dividend; an integer remainder by zero would be
                // undefined. The double paths keep the same rule.
                if (y.units == 0) return Value::number(x);
                int scale = std::max(x.scale, y.scale);
                x = x.rescaled(scale);
                y = y.rescaled(scale);
                // Both sides share one scale here, so the remainder of the units is the remainder
                // of the numbers: 5.5 % 2 is 55 % 20 = 15 units, or 1.5. For signs, -7 % 3 leaves
                // -1 and is corrected to 2, and 7 % -3 gives -2.
                int64_t r = x.units % y.units;
                if (r != 0 && ((r < 0) != (y.units < 0))) r += y.units;  // sign follows the divisor
                return Value::number(Decimal{r, scale});
            }
            default:
                break;
        }
    }
    double x = a.asDouble(), y = b.asDouble();
    if (op != Op::Div && a.kind() != K::Double && b.kind() != K::Double) {
        // Exact units would overflow: keep a number, with fewer places when needed.
        double r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
        // Subtracting the floored quotient gives the remainder the divisor's sign, as in the exact
        // branch.
        if (op == Op::Mod) r = y == 0 ? x : x - y * std::floor(x / y);
        int scale = op == Op::Mul ? std::min(9, a.asDecimal().scale + b.asDecimal().scale)
                                  : std::max(a.asDecimal().scale, b.asDecimal().scale);
        while (scale > 0 && std::fabs(r) * std::pow(10.0, scale) >= 9e18) --scale;
        if (std::fabs(r) < 9e18) return Value::number(Decimal::fromDouble(r, scale));
    }
    switch (op) {
        case Op::Add:
            return Value::dbl(x + y);
        case Op::Sub:
            return Value::dbl(x - y);
        case Op::Mul:
            return Value::dbl(x * y);
        case Op::Div:
            return Value::dbl(x / y);  // inf prints as asterisks, as the family shows
        default: {
            if (y == 0) return Value::dbl(x);
            double r = std::fmod(x, y);
            if (r != 0 && ((r < 0) != (y < 0))) r += y;
            return Value::dbl(r);
        }
    }
}

// Text minus text: the left side's trailing blanks move to the end of the result.
std::string minusConcat(const std::string& a, const std::string& b) {
    // 'AB  ' - 'CD' gives 'ABCD  '. The length remains the sum of both sides, as typeOperator
    // declares; an all-blank left side puts its blanks after b.
    size_t n = a.find_last_not_of(' ');
    n = n == std::string::npos ? 0 : n + 1;
    std::string r = a.substr(0, n) + b;
    r.append(a.size() - n, ' ');
    return r;
}

// Julian days of 0001-01-01 and 9999-12-31; results outside give the empty date.
constexpr double kFirstDay = 1721426, kLastDay = 5373484;

Value shiftedDate(Date x, double days) {
    // Fractions of a day are cut toward zero, so adding 1.9 moves one day and adding -1.9 moves
    // back one.
    double r = static_cast<double>(x.jdn) + std::trunc(days);
    // Written as a negated range so that NaN fails as well. The test must precede the cast, since
    // converting an out-of-range double to int32_t is undefined.
    if (!(r >= kFirstDay && r <= kLastDay)) return Value::date(Date{});
    return Value::date(Date{static_cast<int32_t>(r)});
}

// Expects operands that typeOperator has admitted: two dates arrive here for subtraction alone, so
// that branch does not look at op.
Value dateArith(const Value& a, const Value& b, Op op) {
    if (isDateKind(a.kind()) && isDateKind(b.kind())) {  // difference
        if (a.kind() == K::DateTime || b.kind() == K::DateTime) {
            // Once either side has a time the difference is in seconds, and a plain date counts as
            // midnight: 00:00:30 on one day minus the day before is 86400 + 30 = 86430. Two plain
            // dates give whole days.
            DateTime x = a.kind() == K::DateTime ? a.asDateTime() : DateTime{a.asDate().jdn, 0};
            DateTime y = b.kind() == K::DateTime ? b.asDateTime() : DateTime{b.asDate().jdn, 0};
            if (x.empty() || y.empty()) return Value::dbl(0);
            double secs = (static_cast<double>(x.jdn) - y.jdn) * 86400.0 + (x.ms - y.ms) / 1000.0;
            return Value::dbl(secs);
        }
        Date x = a.asDate(), y = b.asDate();
        if (x.empty() || y.empty()) return Value::number(Decimal{});
        return Value::number(Decimal{x.jdn - y.jdn, 0});
    }
    // Addition takes the date on either side, so the operands are sorted by kind first.
    // Subtraction reaches this with the date on the left.
    const Value& d = isDateKind(a.kind()) ? a : b;
    const Value& n = isDateKind(a.kind()) ? b : a;
    if (d.kind() == K::DateTime) {
        DateTime t = d.asDateTime();
        if (t.empty()) return d;
        // For a DateTime the number means seconds, for a Date it means days.
        double ms = std::round(n.asDouble() * 1000.0) * (op == Op::Sub ? -1 : 1);
        double total = static_cast<double>(t.jdn) * 86400000.0 + t.ms + ms;
        // floor carries across midnight both ways: 23:59:59 plus 2 becomes the next day at 1000
        // ms, and 00:00:00 minus 1 the previous day at 86399000 ms. The totals within range are
        // far below 2^53, so doubles hold them exactly.
        double day = std::floor(total / 86400000.0);
        if (!(day >= kFirstDay && day <= kLastDay)) return Value::datetime(DateTime{});
        return Value::datetime(
            DateTime{static_cast<int32_t>(day), static_cast<int32_t>(total - day * 86400000.0)});
    }
    Date x = d.asDate();
    if (x.empty()) return d;  // the empty date stays empty
    return shiftedDate(x, op == Op::Sub ? -n.asDouble() : n.asDouble());
}

// The full-width comparison applies to "==" between texts. For other kinds "==" equals "=", and
// "<>" negates "=", not "==".
int compareFor(Op op, const Value& a, const Value& b) {
    if (op == Op::ExactEq && isTextKind(a.kind()) && isTextKind(b.kind()))
        return compareFull(a.asText(), b.asText());
    return compareValues(a, b);
}

// Compile-time gate for relations. A null literal type is allowed against anything because
// evalNode then returns null without comparing.
bool comparable(K a, K b) {
    return (isNumericKind(a) && isNumericKind(b)) || (isTextKind(a) && isTextKind(b)) ||
           (isDateKind(a) && isDateKind(b)) || (a == K::Logical && b == K::Logical) ||
           a == K::Null || b == K::Null;
}

Value evalCall(const Node& n, const Row& row) {
    std::vector<Value> args;
    args.reserve(n.args.size());
    for (const auto& a : n.args) {
        args.push_back(evalNode(*a, row));
        // For a function that is not nullSafe the first null argument ends the call: later
        // arguments are not evaluated. A nullSafe function receives the nulls and has to handle
        // them.
        if (!n.fn->nullSafe && args.back().isNull()) return Value::null();
    }
    return n.fn->eval(n, args, row);
}

}  // namespace

bool isNumericKind(K k) {
    return k == K::Number || k == K::Double || k == K::Integer || k == K::Currency;
}
bool isDateKind(K k) { return k == K::Date || k == K::DateTime; }

void typeMismatch(size_t pos) { throw ExprError("Operator/operand type mismatch", pos); }

// Sets the result's kind, width and decimals from the operands, which must already be typed.
// evalNode picks its branch by the same rules without checking again, so a change here needs its
// counterpart there.
void typeOperator(Node& n) {
    const Node& a = *n.args[0];
    switch (n.op) {
        case Op::Neg:
            if (!isNumericKind(a.kind)) typeMismatch(n.pos);
            // Integer and Currency become Number because the evaluation negates them as a Decimal.
            n.kind = exactNumber(a.kind) ? K::Number : K::Double;
            n.width = a.width;
            n.decimals = a.decimals;
            return;
        case Op::Not:
            if (a.kind != K::Logical) typeMismatch(n.pos);
            n.kind = K::Logical;
            n.width = 1;
            return;
        default:
            break;
    }
    const Node& b = *n.args[1];
    switch (n.op) {
        case Op::And:
        case Op::Or:
            if (a.kind != K::Logical || b.kind != K::Logical) typeMismatch(n.pos);
            n.kind = K::Logical;
            n.width = 1;
            return;
        case Op::Eq:
        case Op::ExactEq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge:
            if (!comparable(a.kind, b.kind)) typeMismatch(n.pos);
            n.kind = K::Logical;
            n.width = 1;
            return;
        default:
            break;
    }
    // Both forms of joining keep all characters, so the widths add up; this sum can end up as a
    // key length.
    if ((n.op == Op::Add || n.op == Op::Sub) && isTextKind(a.kind) && isTextKind(b.kind)) {
        n.kind = K::Text;
        n.width = a.width + b.width;
        return;
    }
    if (n.op == Op::Add && ((isDateKind(a.kind) && isNumericKind(b.kind)) ||
                            (isNumericKind(a.kind) && isDateKind(b.kind)))) {
        n.kind = isDateKind(a.kind) ? a.kind : b.kind;
        n.width = 8;
        return;
    }
    if (n.op == Op::Sub && isDateKind(a.kind) && isNumericKind(b.kind)) {
        n.kind = a.kind;
        n.width = 8;
        return;
    }
    if (n.op == Op::Sub && isDateKind(a.kind) && isDateKind(b.kind)) {
        // Must agree with dateArith, which returns a double of seconds or a whole number of days.
        bool secs = a.kind == K::DateTime || b.kind == K::DateTime;
        n.kind = secs ? K::Double : K::Number;
        n.width = 10;
        return;
    }
    if (!isNumericKind(a.kind) || !isNumericKind(b.kind)) typeMismatch(n.pos);
    bool exact = exactNumber(a.kind) && exactNumber(b.kind) && n.op != Op::Div;
    n.kind = exact ? K::Number : K::Double;
    switch (n.op) {
        case Op::Mul:
            // 1.5 * 2.25 gets 1 + 2 = 3 decimals and width 3 + 4 = 7. The cap of 9 matches the one
            // in numeric.
            n.decimals = std::min(9, a.decimals + b.decimals);
            n.width = a.width + b.width;
            break;
        case Op::Div:
            // A quotient shows at least two places: 10 / 4 gets 2 decimals and width 2 + 2 + 1 =
            // 5.
            n.decimals = std::max({a.decimals, b.decimals, 2});
            n.width = std::max(a.width, b.width) + n.decimals + 1;
            break;
        default:
            n.decimals = std::max(a.decimals, b.decimals);
            // The extra column takes a carry, as in 99 + 1; a remainder gets none.
            n.width = std::max(a.width, b.width) + (n.op == Op::Mod ? 0 : 1);
            break;
    }
}

// Walks the tree recursively and changes nothing in it. Operators rely on the row returning, for
// each slot, null or a value of a kind compatible with the one bound at compile time.
Value evalNode(const Node& n, const Row& row) {
    switch (n.op) {
        case Op::Const:
            return n.constant;
        case Op::Field:
            return row.value(n.slot);
        case Op::Call:
            return evalCall(n, row);
        case Op::And:
        case Op::Or: {
            // Short circuit; a null side decides only when the other cannot.
            bool isAnd = n.op == Op::And;
            Value a = evalNode(*n.args[0], row);
            // False settles AND and true settles OR, so the right side is not evaluated then.
            if (!a.isNull() && a.asLogical() != isAnd) return a;
            Value b = evalNode(*n.args[1], row);
            // The right side can still settle it when the left is null: null AND .F. is .F., while
            // null AND .T. falls through to null.
            if (!b.isNull() && b.asLogical() != isAnd) return b;
            if (a.isNull() || b.isNull()) return Value::null();
            // Neither side was decisive, so both are true for AND or both false for OR, which is
            // the value of isAnd in either case.
            return Value::logical(isAnd);
        }
        default:
            break;
    }
    Value a = evalNode(*n.args[0], row);
    if (n.op == Op::Not) return a.isNull() ? a : Value::logical(!a.asLogical());
    if (n.op == Op::Neg) {
        if (a.isNull()) return a;
        if (a.kind() == K::Double) return Value::dbl(-a.asDouble());
        Decimal d = a.asDecimal();
        return Value::number(Decimal{-d.units, d.scale});
    }
    // Outside AND and OR both sides are evaluated, even when the left is already null.
    Value b = evalNode(*n.args[1], row);
    if (a.isNull() || b.isNull()) return Value::null();
    switch (n.op) {
        case Op::Eq:
        case Op::ExactEq:
            return Value::logical(compareFor(n.op, a, b) == 0);
        case Op::Ne:
            return Value::logical(compareFor(n.op, a, b) != 0);
        case Op::Lt:
            return Value::logical(compareFor(n.op, a, b) < 0);
        case Op::Gt:
            return Value::logical(compareFor(n.op, a, b) > 0);
        case Op::Le:
            return Value::logical(compareFor(n.op, a, b) <= 0);
        case Op::Ge:
            return Value::logical(compareFor(n.op, a, b) >= 0);
        default:
            break;
    }
    // The branch follows the actual values, not the node's kind. Text must be tested first and
    // dates before numbers, since numeric would treat whatever reaches it as a number.
    if (isTextKind(a.kind()) && isTextKind(b.kind()))
        return Value::text(n.op == Op::Add ? a.asText() + b.asText()
                                           : minusConcat(a.asText(), b.asText()));
    if (isDateKind(a.kind()) || isDateKind(b.kind())) return dateArith(a, b, n.op);
    return numeric(a, b, n.op);
}

}  // namespace tb::xbase::exprimpl
