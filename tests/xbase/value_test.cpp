/*
 * Pins down edge behaviour of the value types in small independent tests: decimal rounding and
 * fixed-width output, day numbers with blank or impossible dates, and three ways to compare text
 * of unequal length.
 */
#include <gtest/gtest.h>

#include "xbase/value.h"

using namespace tb::xbase;

TEST(Decimal, RoundsHalfAwayFromZero) {
    struct Case { Decimal in; int scale; std::string out; };
    // The pairs are units and scale, so {-125, 2} is -1.25; at one place the tie moves to -1.3,
    // not up to -1.2.
    const Case cases[] = {
        {Decimal{}, 0, "0"},
        {Decimal{-125, 2}, 1, "-1.3"},
        {Decimal{125, 2}, 1, "1.3"},
        {Decimal{124, 2}, 1, "1.2"},
    };
    Decimal p = Decimal{125, 1} * Decimal{325, 2};  // 12.5 * 3.25 = 40.625
    EXPECT_EQ(p.rescaled(2).toString(), "40.63");
    for (size_t i = 1; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].in.rescaled(cases[i].scale).toString(), cases[i].out);
}

TEST(Decimal, ParseAndFormat) {
    Decimal d;
    ASSERT_TRUE(Decimal::parse("   -12.50", d));
    EXPECT_EQ(d.format(8, 2), "  -12.50");
    // "-12.50" needs six characters, so width 4 yields asterisks instead of a cut number.
    EXPECT_EQ(d.format(4, 2), "****");
    ASSERT_TRUE(Decimal::parse("     ", d));
    EXPECT_EQ(d.units, 0);
    EXPECT_FALSE(Decimal::parse("12a", d));
}

TEST(Date, JulianRoundTripAndEmpty) {
    EXPECT_EQ(Date::fromYmd(1970, 1, 1).jdn, 2440588);
    EXPECT_EQ(Date::fromYmd(1996, 7, 4).jdn, 2450269);
    EXPECT_EQ(Date::parseDtos("20240229").dtos(), "20240229");
    // An impossible day gives the empty date; it does not roll over into March.
    EXPECT_TRUE(Date::parseDtos("20230231").empty());
    EXPECT_TRUE(Date::parseDtos("        ").empty());
    EXPECT_LT(Date{}, Date::fromYmd(1900, 1, 1));
}

TEST(TextCompare, ThreeRules) {
    EXPECT_EQ(compareExact("AS  ", "AS"), 0);
    EXPECT_NE(compareFull("AS  ", "AS"), 0);
    EXPECT_EQ(compareShorter("AS", "ASPHALT"), 0);
    EXPECT_NE(compareExact("AS", "ASPHALT"), 0);
}
