/*
 * Compiles xBase expressions against rows held in memory and checks the value, kind, declared
 * width and error position of each. TestTable plays both sides: compiling asks it to bind a name
 * to a slot, and evaluating reads the slot's current value, so one compiled expression can be run
 * again after the row changes. The declared width is fixed at compile time and may exceed the
 * length of the text that comes out. Most tests are tables of cases run over one shared sample
 * row; the later ones build their own rows for index key expressions and for numeric limits.
 */
#include "xbase/expr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace tb::xbase;
using K = Value::Kind;

namespace {

// Nothing checks the value against the declared shape, so whoever builds a row must pad text to
// the full width. The width of a number counts its decimal point: 12.3456 takes 7 characters.
struct Field {
    std::string name;
    K kind;
    int width;
    int decimals;
    Value value;
};

// Fields by name, reachable with or without the alias "T".
class TestTable : public Binder, public Row {
  public:
    explicit TestTable(std::vector<Field> fields) : fields_(std::move(fields)) {}

    // The alias and name must arrive in upper case, since only the field's own name is converted
    // here. A foreign alias is refused even when the field exists, which is what makes x.name an
    // unknown variable. The slot is the field's index.
    std::optional<Binding> bind(std::string_view alias, std::string_view name) const override {
        if (!alias.empty() && alias != "T") return std::nullopt;
        for (size_t i = 0; i < fields_.size(); ++i) {
            std::string upper;
            for (char c : fields_[i].name) upper += static_cast<char>(std::toupper(c));
            if (upper == name)
                return Binding{static_cast<int>(i), fields_[i].kind, fields_[i].width,
                               fields_[i].decimals};
        }
        return std::nullopt;
    }
    // The slot is not range-checked, so it must come from bind on a table with the same field
    // order.
    Value value(int slot) const override { return fields_[static_cast<size_t>(slot)].value; }
    uint32_t recno() const override { return 5; }

    // Matches the name exactly as written, unlike bind, and does nothing when no field has it.
    // Only the value changes; kind, width and slot stay, so expressions already compiled remain
    // valid and see the new value.
    void set(const std::string& name, Value v) {
        for (auto& f : fields_)
            if (f.name == name) f.value = std::move(v);
    }

  private:
    std::vector<Field> fields_;
};

// The number is units divided by ten to the scale, so dec(1250, 2) is 12.50.
Value dec(int64_t units, int scale) { return Value::number(Decimal{units, scale}); }
Value day(int y, int m, int d) { return Value::date(Date::fromYmd(y, m, d)); }

// The field nul is declared as text but holds null, so the declared kind and the kind at run time
// can differ.
TestTable sample() {
    return TestTable({
        {"name", K::Text, 10, 0, Value::text("Smith     ")},
        {"qty", K::Number, 10, 2, dec(1250, 2)},
        {"price", K::Number, 8, 3, dec(2125, 3)},
        {"when", K::Date, 8, 0, day(2024, 1, 31)},
        {"flag", K::Logical, 1, 0, Value::logical(true)},
        {"cnt", K::Integer, 4, 0, Value::integer(7)},
        {"dbl", K::Double, 8, 2, Value::dbl(2.5)},
        {"nul", K::Text, 5, 0, Value::null()},
    });
}

// One printable form per kind, so a table of cases can name the expected value.
std::string render(const Value& v) {
    char buf[64];
    switch (v.kind()) {
        case K::Text:
            return v.asText();
        // Trailing zeros show the scale of an exact number: 12.50 * 2.125 prints 26.56250, since
        // scales 2 and 3 add up to 5. A double goes through %g and prints without them.
        case K::Number:
            return v.asDecimal().toString();
        case K::Integer:
            return std::to_string(v.asInteger());
        case K::Double:
            std::snprintf(buf, sizeof buf, "%g", v.asDouble());
            return buf;
        case K::Date:
            // An empty date gets its own mark, so it cannot be mistaken for the blank text that
            // DTOS returns for it.
            return v.asDate().empty() ? "{}" : v.asDate().dtos();
        case K::Logical:
            return v.asLogical() ? ".T." : ".F.";
        case K::Null:
            return ".NULL.";
        default:
            return "?";
    }
}

struct Case {
    const char* text;
    const char* value;
    K kind;
    int width;  // -1: not checked
};

// All cases share one row, which evaluation must leave unchanged. The checks are EXPECTs, so one
// bad case does not hide the ones after it, and the trace names the expression that failed.
void runCases(const std::vector<Case>& cases) {
    TestTable t = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Expr e = Expr::compile(c.text, t);
        Value v = e.eval(t);
        EXPECT_EQ(render(v), c.value);
        EXPECT_EQ(v.kind(), c.kind);
        // The kind promised at compile time must equal the kind produced at run time, so an
        // expression that yields null from a text field does not fit in these tables.
        EXPECT_EQ(e.kind(), c.kind);
        if (c.width >= 0) {
            EXPECT_EQ(e.width(), c.width);
        }
    }
}

}  // namespace

// The width column is the longest result the declared shapes allow, not the length of this value.
// ALLTRIM(name) gives 5 characters but keeps width 10, and adding '|' to the trimmed name makes it
// 11. IIF takes its wider branch: 'yes' and 'no!!' give 4. SUBS(name, 3) leaves 10 - 2 = 8, and
// SUBSTR(name, 8, 9) is cut to the 3 characters that remain.
TEST(Expr, TextOperatorsAndFunctions) {
    // Minus joins texts by moving the left side's trailing blanks to the end, so the total length
    // stays 11. Padding to a shorter length keeps the left end, even for PADL. Positions count
    // from 1, and AT returns 0 when nothing is found; its third argument picks the occurrence, so
    // the second 'a' in 'banana' is at 4.
    runCases({
        {"'ab' + \"cd\" + [ef]", "abcdef", K::Text, 6},
        {"name + 'x'", "Smith     x", K::Text, 11},
        {"name - 'x'", "Smithx     ", K::Text, 11},
        {"UPPER(name)", "SMITH     ", K::Text, 10},
        {"lower(NAME)", "smith     ", K::Text, 10},
        {"ALLTRIM(name)", "Smith", K::Text, 10},
        {"ALLT(name)", "Smith", K::Text, 10},
        {"TRIM(name) + '|'", "Smith|", K::Text, 11},
        {"LTRIM('  a ')", "a ", K::Text, 4},
        {"SUBSTR(name, 2, 3)", "mit", K::Text, 3},
        {"SUBS(name, 3)", "ith     ", K::Text, 8},
        {"SUBSTR(name, 8, 9)", "   ", K::Text, 3},
        {"LEFT(name, 3)", "Smi", K::Text, 3},
        {"RIGHT('abcdef', 2)", "ef", K::Text, 2},
        {"PADL('ab', 5)", "   ab", K::Text, 5},
        {"PADR('ab', 5, '*')", "ab***", K::Text, 5},
        {"PADC('ab', 6)", "  ab  ", K::Text, 6},
        {"PADL('abcdef', 3)", "abc", K::Text, 3},
        {"PADL(cnt, 3, '0')", "007", K::Text, 3},
        {"SPACE(3) + 'x'", "   x", K::Text, 4},
        {"REPLICATE('ab', 3)", "ababab", K::Text, 6},
        {"CHR(65)", "A", K::Text, 1},
        {"ASC('a')", "97", K::Number, -1},
        {"LEN(name)", "10", K::Number, -1},
        {"LEN(ALLTRIM(name))", "5", K::Number, -1},
        {"AT('i', name)", "3", K::Number, -1},
        {"AT('a', 'banana', 2)", "4", K::Number, -1},
        {"AT('x', 'abc')", "0", K::Number, -1},
        {"IIF(flag, 'yes', 'no!!')", "yes", K::Text, 4},
        {"MIN('b', 'a')", "a", K::Text, 1},
        {"NVL(nul, 'x')", "x", K::Text, 5},
        {"T.name", "Smith     ", K::Text, 10},
        {"t->name", "Smith     ", K::Text, 10},
    });
}

// Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. When STR lacks room it gives
// up decimals before digits: 1234.567 with two decimals needs 7 characters, so width 6 yields
// 1234.6 and width 4 yields 1235. If even the whole part does not fit, the field is filled with
// stars, as it is for a division by zero.
TEST(Expr, NumbersAndStr) {
    // Literals and numeric fields are added and multiplied as exact decimals, which is why 0.1 +
    // 0.2 equals 0.3. Division gives a double, and STR must still round 2.675 / 1 up to 2.68
    // although the nearest double lies slightly below 2.675. The remainder takes the sign of the
    // divisor, so -7 % 3 is 2, while INT cuts toward zero.
    runCases({
        {"STR(2.5)", "         3", K::Text, 10},
        {"STR(-2.5)", "        -3", K::Text, 10},
        {"STR(dbl)", "         3", K::Text, 10},
        {"STR(qty, 10, 2)", "     12.50", K::Text, 10},
        {"STR(qty * price, 10, 3)", "    26.563", K::Text, 10},
        {"STR(2.675, 5, 2)", " 2.68", K::Text, 5},
        {"STR(2.675 / 1, 5, 2) + STR(-1.005 / 1, 6, 2)", " 2.68 -1.01", K::Text, 11},
        {"STR(1234.567, 6, 2)", "1234.6", K::Text, 6},
        {"STR(1234.567, 4, 2)", "1235", K::Text, 4},
        {"STR(123456, 4)", "****", K::Text, 4},
        {"STR(10 / 0, 5)", "*****", K::Text, 5},
        {"STR(cnt, 3)", "  7", K::Text, 3},
        {"qty * price", "26.56250", K::Number, -1},
        {"qty + 1", "13.50", K::Number, -1},
        {"0.1 + 0.2 = 0.3", ".T.", K::Logical, 1},
        {"1 + 2 * 3", "7", K::Number, -1},
        {"(1 + 2) * 3", "9", K::Number, -1},
        {"-2 * 3 - -1", "-5", K::Number, -1},
        {"7 % 3", "1", K::Number, -1},
        {"-7 % 3", "2", K::Number, -1},
        {"10 / 4", "2.5", K::Double, -1},
        {"dbl * 2", "5", K::Double, -1},
        {"VAL('  12.50abc')", "12.50", K::Number, -1},
        {"VAL('abc')", "0", K::Number, -1},
        {"INT(-7.9)", "-7", K::Number, -1},
        {"ROUND(2.345, 2)", "2.35", K::Number, -1},
        {"ROUND(-2.5, 0)", "-3", K::Number, -1},
        {"ROUND(1250, -2)", "1300", K::Number, -1},
        {"ROUND(dbl, 0)", "3", K::Double, -1},
        {"ABS(-3.5)", "3.5", K::Number, -1},
        {"MAX(3, 7.5, 5)", "7.5", K::Number, -1},
        {"IIF(qty > 10, 1, 2.5)", "1", K::Number, -1},
        {"RECNO()", "5", K::Number, -1},
    });
}

// Adding to a date counts days, subtracting two dates gives a number, and an empty date stays
// empty under arithmetic. CTOD turns an impossible date into the empty date instead of failing.
// DTOS of an empty date is 8 blanks, so a key built from it keeps its width.
TEST(Expr, DatesAndLogic) {
    // A single = ignores trailing blanks but does not accept a mere prefix, so 'AS' differs from
    // 'ASPHALT'; == compares the blanks too. .NOT. binds tighter than .OR.: negating the whole of
    // flag .OR. cnt = 7 would give .F. here. Null does not count as empty.
    runCases({
        {"DTOS(when)", "20240131", K::Text, 8},
        {"DTOS({})", "        ", K::Text, 8},
        {"DTOC(when)", "01/31/2024", K::Text, 10},
        {"DTOC({  /  /    })", "  /  /    ", K::Text, 10},
        {"TTOC({^2024-01-31 13:05:09})", "01/31/2024 01:05:09 PM", K::Text, 22},
        {"TTOC({^2024-01-31 00:05:09}, 1)", "20240131000509", K::Text, 14},
        {"when + 1", "20240201", K::Date, 8},
        {"{^2024-03-01} - 1", "20240229", K::Date, 8},
        {"when - {^2024-01-01}", "30", K::Number, -1},
        {"{} + 5", "{}", K::Date, 8},
        {"{01/15/2024} < when", ".T.", K::Logical, 1},
        {"YEAR(when) * 100 + MONTH(when)", "202401", K::Number, -1},
        {"DAY(when)", "31", K::Number, -1},
        {"CTOD('01/31/2024')", "20240131", K::Date, 8},
        {"CTOD('1/5/99')", "19990105", K::Date, 8},
        {"CTOD('02/30/2024')", "{}", K::Date, 8},
        {"MAX(when, {^2025-01-01})", "20250101", K::Date, 8},
        {"DATE() = DATE()", ".T.", K::Logical, 1},
        {"DATE(2024, 2, 29)", "20240229", K::Date, 8},
        {"'abc' = 'abc  '", ".T.", K::Logical, 1},
        {"'abc' == 'abc  '", ".F.", K::Logical, 1},
        {"'AS' = 'ASPHALT'", ".F.", K::Logical, 1},
        {"'abc' <> 'abd' .AND. 'abc' != 'abd'", ".T.", K::Logical, 1},
        {"'abc' # 'abc'", ".F.", K::Logical, 1},
        {"'b' > 'a' .AND. 'a' <= 'a' .AND. 2 >= 1", ".T.", K::Logical, 1},
        {".NOT. flag .OR. cnt = 7", ".T.", K::Logical, 1},
        {"!flag", ".F.", K::Logical, 1},
        {"flag.AND.cnt>5", ".T.", K::Logical, 1},
        {"flag .and. .f.", ".F.", K::Logical, 1},
        {"EMPTY(name) .OR. EMPTY(0) .AND. EMPTY({})", ".T.", K::Logical, 1},
        {"EMPTY(nul)", ".F.", K::Logical, 1},
        {"BETWEEN(qty, 10, 20)", ".T.", K::Logical, 1},
        {"INLIST(cnt, 1, 7)", ".T.", K::Logical, 1},
        {"INLIST(name, 'Jones', 'Brown')", ".F.", K::Logical, 1},
        {"DELETED()", ".F.", K::Logical, 1},
    });
}

// The picture sets the width: '99,999.99' gives 9 characters whatever the number. A minus sign
// uses up a digit place, and a number too large for the picture becomes stars over its whole
// width. With @R the dashes are inserted, so 10 digits come out as 12 characters. Without a
// picture a number declares 24 characters, even though 12.50 uses 5.
TEST(Expr, TransformPictures) {
    runCases({
        {"TRANSFORM(name, '@!')", "SMITH     ", K::Text, 10},
        {"TRANSFORM(1234.5, '999,999.99')", "  1,234.50", K::Text, 10},
        {"TRANSFORM(qty, '99,999.99')", "    12.50", K::Text, 9},
        {"TRANSFORM(-5, '999')", " -5", K::Text, 3},
        {"TRANSFORM(0, '@Z 999.99')", "      ", K::Text, 6},
        {"TRANSFORM(5, '@L 999')", "005", K::Text, 3},
        {"TRANSFORM(123456, '9,999')", "*****", K::Text, 5},
        {"TRANSFORM('6165551234', '@R 999-999-9999')", "616-555-1234", K::Text, 12},
        {"TRANSFORM('abc', '@R! XX-X')", "AB-C", K::Text, 4},
        {"TRANSFORM(flag)", ".T.", K::Text, 3},
        {"TRANSFORM(when)", "01/31/2024", K::Text, 10},
        {"TRANSFORM(qty)", "12.50", K::Text, 24},
    });
}

TEST(Expr, ErrorsCarryThePosition) {
    struct Err {
        const char* text;
        size_t pos;
        const char* message;
    };
    // Positions count from 0, and one equal to the text length means the input ended too soon, as
    // in "name +" at 6. A type mismatch points at the operator or the offending argument, so the 1
    // in the IIF case is at 15. A wrong argument count points at the function name, an unclosed
    // string at its opening quote.
    const Err cases[] = {
        {"name +", 6, "Missing operand"},
        {"UPPER(name", 10, "Missing )"},
        {"'abc", 0, "Missing end of string"},
        {"qty )", 4, "Missing ("},
        {"nosuch + 1", 0, "Variable 'NOSUCH' is not found"},
        {"x.name", 0, "Variable 'X.NAME' is not found"},
        {"FOO(1)", 0, "Unknown function 'FOO'"},
        {"name + 1", 5, "Operator/operand type mismatch"},
        {"flag .AND. 1", 5, "Operator/operand type mismatch"},
        {"IIF(flag, 'a', 1)", 15, "Operator/operand type mismatch"},
        {"STR(name)", 4, "Function argument value, type, or count is invalid"},
        {"SUBSTR(name)", 0, "Too few arguments"},
        {"DTOS(when, 1)", 0, "Too many arguments"},
        {"1 2", 2, "Syntax error"},
        {"qty @ 2", 4, "Syntax error"},
        {"{^2024-02-30}", 0, "Date/Datetime evaluates to an invalid value"},
    };
    TestTable t = sample();
    for (const Err& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Expr::compile(c.text, t);
            // Records the failure without leaving the test, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "compiled";
        } catch (const ExprError& e) {
            EXPECT_EQ(e.position, c.pos);
            // The message counts from 1 while the position field counts from 0, so an error at 6
            // reads "at position 7".
            EXPECT_EQ(std::string(e.what()),
                      std::string(c.message) + " at position " + std::to_string(c.pos + 1));
        }
    }
}

TEST(Expr, SignTagKeysHaveTheirDeclaredWidths) {
    TestTable sign({
        {"route_no", K::Text, 7, 0, Value::text("M-12   ")},
        {"road_name", K::Text, 32, 0, Value::text(std::string("MAIN ST") + std::string(25, ' '))},
        {"log_point", K::Number, 8, 4, dec(123456, 4)},
        {"legend", K::Text, 12, 0, Value::text("R1-1        ")},
        {"side", K::Text, 1, 0, Value::text("N")},
        {"dirface", K::Text, 2, 0, Value::text("S ")},
        {"unit", K::Text, 3, 0, Value::text("07 ")},
        {"sign_no", K::Text, 20, 0, Value::text("A17" + std::string(17, ' '))},
        {"sign_id", K::Text, 20, 0, Value::text(std::string(18, ' ') + "42")},
        {"roaddir", K::Text, 2, 0, Value::text("EB")},
        {"inter_rout", K::Text, 7, 0, Value::text("  120  ")},
        {"offset", K::Text, 5, 0, Value::text("   35")},
        {"type", K::Text, 30, 0, Value::text(std::string(30, ' '))},
        {"loccode", K::Text, 15, 0, Value::text(std::string(15, ' '))},
        {"date", K::Date, 8, 0, day(2023, 7, 4)},
        {"gpstime", K::Text, 8, 0, Value::text("13:04:05")},
    });
    const std::string lp = "STR(log_point,8,4)";
    // Each tag maps to its expression and the sum of its parts' widths. For slog that is 7 + 32 +
    // 8 = 47, and slog2 adds 12 + 1 + 2 to reach 62. A wrong width would give the index a wrong
    // key length.
    const std::map<std::string, std::pair<std::string, int>> tags = {
        {"slog", {"route_no+road_name+" + lp, 47}},
        {"sunit", {"TRIM(unit+sign_no)", 23}},
        {"slog2", {"route_no+road_name+" + lp + "+legend+side+dirface", 62}},
        {"sign_id", {"sign_id", 20}},
        {"sign_no", {"sign_no", 20}},
        {"roadname", {"road_name+route_no+" + lp + "+legend+side+dirface", 62}},
        {"sunit2", {"unit+route_no+road_name+" + lp, 50}},
        {"dorva", {"road_name+roaddir+inter_rout+offset", 46}},
        {"route", {"route_no+" + lp, 15}},
        {"legend", {"legend+route_no+road_name+" + lp, 59}},
        {"stype", {"type+route_no+road_name+" + lp + "+legend+side+dirface", 92}},
        {"drive", {"road_name+side+" + lp, 41}},
        {"log", {"road_name+" + lp, 40}},
        {"loccode", {"loccode+" + lp, 23}},
        {"gps1", {"DTOS(date)+gpstime", 16}},
    };
    for (const auto& [tag, def] : tags) {
        SCOPED_TRACE(tag);
        Expr e = Expr::compile(def.first, sign);
        EXPECT_EQ(e.kind(), K::Text);
        EXPECT_EQ(e.width(), def.second);
        // Untrimmed keys come out at full width.
        if (tag != "sunit") {
            EXPECT_EQ(e.eval(sign).asText().size(), static_cast<size_t>(def.second));
        }
    }
    // This one compiled expression is evaluated before and after the field changes. STR
    // right-aligns 12.3456 in 8 characters, which puts one blank before it, after the three that
    // pad the route number.
    Expr route = Expr::compile(tags.at("route").first, sign);
    EXPECT_EQ(route.eval(sign).asText(), "M-12    12.3456");
    sign.set("log_point", dec(9999999, 4));  // 999.9999 still fits the 8 characters
    EXPECT_EQ(route.eval(sign).asText(), "M-12   999.9999");
    // TRIM removes only the blanks at the right end; the one that pads the unit lies inside the
    // joined text and stays.
    EXPECT_EQ(Expr::compile("TRIM(unit+sign_no)", sign).eval(sign).asText(), "07 A17");
    EXPECT_EQ(Expr::compile("DTOS(date)+gpstime", sign).eval(sign).asText(), "2023070413:04:05");
}

TEST(Expr, ConstantFoldingKeepsDeclaredShape) {
    TestTable t = sample();
    Expr e = Expr::compile("ALLTRIM('  ab  ') + STR(1, 3)", t);
    // Both operands are constants and could be folded to the 5 characters "ab  1", but the width
    // must remain that of the unfolded parts: 6 for the literal inside ALLTRIM plus 3 for STR.
    EXPECT_EQ(e.width(), 9);
    EXPECT_EQ(e.eval(t).asText(), "ab  1");
    Expr copy = e;
    EXPECT_EQ(copy.text(), "ALLTRIM('  ab  ') + STR(1, 3)");
    EXPECT_EQ(copy.eval(t).asText(), "ab  1");
    // A default-constructed expression has nothing to evaluate and must throw instead of returning
    // a value.
    EXPECT_THROW(Expr().eval(t), Error);
}

TEST(Expr, LimitsDoNotOverflow) {
    TestTable big({
        {"qty", K::Number, 11, 3, dec(9999999999, 3)},  // 9,999,999.999
        {"cost", K::Number, 10, 3, dec(999999999, 3)},  // 999,999.999
        {"when", K::Date, 8, 0, day(9999, 12, 30)},
    });
    // The product no longer fits exact units: it is still about right.
    Value v = Expr::compile("qty * cost", big).eval(big);
    // In exact units the product is about 9.99e18 at scale 6, above the 64-bit signed limit of
    // about 9.22e18. The tolerance of 1e4 is about one part in a billion of the result.
    EXPECT_NEAR(v.asDouble(), 9999999.999 * 999999.999, 1e4);
    EXPECT_EQ(Expr::compile("STR(qty * cost, 20, 2)", big).eval(big).asText(),
              "    9999999989000.00");
    // The row holds December 30, 9999. One day more is the last date with a four-digit year;
    // results past either end of the range become the empty date.
    EXPECT_EQ(render(Expr::compile("when + 1", big).eval(big)), "99991231");
    EXPECT_EQ(render(Expr::compile("when + 2", big).eval(big)), "{}");
    EXPECT_EQ(render(Expr::compile("when - 1000000000", big).eval(big)), "{}");
    // Rounding to 10 to the power 20 needs a factor that does not fit 64 bits; the answer is
    // simply 0.
    EXPECT_EQ(render(Expr::compile("ROUND(qty, -20)", big).eval(big)), "0");

    // Nesting this deep must end in a normal compile error, not in an exhausted stack, while 20
    // levels must still compile and keep the field's width.
    std::string deep = std::string(400, '(') + "1" + std::string(400, ')');
    EXPECT_THROW(Expr::compile(deep, big), ExprError);
    std::string nested = std::string(20, '(') + "qty" + std::string(20, ')');
    EXPECT_EQ(Expr::compile(nested, big).width(), 11);
}

TEST(Expr, NumericAsTextKeys) {
    TestTable road({
        {"roaddir", K::Text, 2, 0, Value::text("NB")},
        {"sec", K::Number, 3, 0, dec(7, 0)},
        {"loccode", K::Text, 15, 0, Value::text("RS-1" + std::string(11, ' '))},
        {"recnum", K::Number, 7, 0, dec(1234, 0)},
        {"date", K::Date, 8, 0, day(2022, 11, 5)},
        {"id", K::Integer, 4, 0, Value::integer(3)},
    });
    // STR turns the number into fixed-width text, so the parts line up: 2 + 3 + 15 = 20. Right
    // alignment makes byte order follow numeric order for non-negative numbers, as a blank sorts
    // before the digits.
    Expr dir = Expr::compile("roaddir+STR(sec,3)+loccode", road);
    EXPECT_EQ(dir.width(), 20);
    EXPECT_EQ(dir.eval(road).asText(), "NB  7RS-1           ");
    Expr recdate = Expr::compile("STR(recnum,7)+DTOS(date)", road);
    EXPECT_EQ(recdate.width(), 15);
    EXPECT_EQ(recdate.eval(road).asText(), "   123420221105");
    // Single numeric fields stay numbers: the index gives them binary keys.
    EXPECT_EQ(Expr::compile("recnum", road).kind(), K::Number);
    EXPECT_EQ(Expr::compile("id", road).kind(), K::Integer);
    // Without a length STR uses 10 characters, whatever the field's own width of 4.
    EXPECT_EQ(Expr::compile("STR(id)", road).eval(road).asText(), "         3");
}
