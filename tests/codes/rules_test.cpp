// The sign-work flag newsign and the sheeting life lifeyears as their readers use them.
#include "codes/code_rules.h"
#include "codes_fixture.h"

using namespace tb::codes;
using tb::data::Date;
using tb::data::Decimal;

namespace {

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// A renewal needs three things at once: the flag is exactly "Y", the job is for this sign, and its
// date is after the last replacement. A job on the same day, 2020-05-01, does not count. A renewal
// takes over the job date, sets both ratings to "Excellent" and raises times by one, here from 2
// to 3.
TEST(NewSignRule, OnlyALaterYJobOfThisSignRenewsIt) {
    const SignRenewal before{ymd(2020, 5, 1), "Poor", "Fair", Decimal{2, 0}};
    struct Case {
        const char* flag;
        bool thisSign;
        Date job;
        bool renews;
    } cases[] = {
        {"Y", true, ymd(2021, 1, 1), true},  {"Y", true, ymd(2020, 5, 1), false},
        {"Y", true, ymd(2019, 1, 1), false}, {"N", true, ymd(2021, 1, 1), false},
        {" ", true, ymd(2021, 1, 1), false}, {"", true, ymd(2021, 1, 1), false},
        {"y", true, ymd(2021, 1, 1), false}, {"Y", false, ymd(2021, 1, 1), false},
    };
    for (const Case& c : cases) {
        SignRenewal r = applyNewSign(before, c.flag, c.thisSign, c.job);
        if (c.renews) {
            EXPECT_EQ(r.replace, c.job);
            EXPECT_EQ(r.visi, "Excellent");
            EXPECT_EQ(r.reflect, "Excellent");
            EXPECT_EQ(r.times, (Decimal{3, 0}));
        } else {
            EXPECT_EQ(r.replace, before.replace) << c.flag;
            EXPECT_EQ(r.visi, "Poor");
            EXPECT_EQ(r.times, (Decimal{2, 0}));
        }
    }
    // A sign never replaced: any dated Y job is later than the empty date.
    EXPECT_EQ(applyNewSign({Date{}, "", "", Decimal{}}, "Y", true, ymd(2001, 2, 3)).replace,
              ymd(2001, 2, 3));
}

// The life in years is added to the later of the two dates. With 10 years, 2010-03-15 and a
// replacement on 2015-06-01 the due date is 2025-06-01; with 7 years and a replacement older than
// dateer, dateer counts and gives 2023-06-01. No life, a life of 0 or two empty dates give the
// empty date.
TEST(LifeYearsRule, DueDateFromTheLaterDate) {
    struct Case {
        std::optional<int> life;
        Date dateer, replace, due;
    } cases[] = {
        {10, ymd(2010, 3, 15), Date{}, ymd(2020, 3, 15)},
        {10, ymd(2010, 3, 15), ymd(2015, 6, 1), ymd(2025, 6, 1)},
        {7, ymd(2016, 6, 1), ymd(2012, 1, 1), ymd(2023, 6, 1)},
        {1, ymd(2020, 2, 29), Date{}, ymd(2021, 2, 28)},  // no Feb 29 that year
        {4, ymd(2020, 2, 29), Date{}, ymd(2024, 2, 29)},
        {0, ymd(2010, 3, 15), Date{}, Date{}},
        {std::nullopt, ymd(2010, 3, 15), Date{}, Date{}},  // sheeting not found
        {10, Date{}, Date{}, Date{}},
    };
    // A missing life is printed as -1 in the message, so it can be told from a stored 0.
    for (const Case& c : cases)
        EXPECT_EQ(replacementDue(c.life, c.dateer, c.replace), c.due)
            << c.life.value_or(-1) << " " << c.dateer.dtos() << " " << c.replace.dtos();
}

class CodeLookupTest : public tbtest::CodesTest {};

// The first lookup has to come before the tables are made, as it checks that a missing table gives
// nullopt instead of an error. Afterwards nullopt means that the value was not found, which
// differs from a value found with an empty flag, " ", or with a life of 0.
TEST_F(CodeLookupTest, FlagsAndLivesAreLookedUpByValue) {
    EXPECT_EQ(newsignOf(*paths, "REPLACE SIGN"), std::nullopt);  // no table yet
    make(codeTableDef(*findCodeTable("tabswork")),
         {{"STRAIGHTEN", "N"}, {"REPLACE SIGN", "Y"}, {"CLEAN", ""}});
    make(codeTableDef(*findCodeTable("tabmanuf")), {{"HIGH INTENSITY", "10"}, {"PAINT", "0"}});
    EXPECT_EQ(newsignOf(*paths, "REPLACE SIGN"), "Y");
    EXPECT_EQ(newsignOf(*paths, "CLEAN"), " ");
    EXPECT_EQ(newsignOf(*paths, "REPLACE"), std::nullopt);  // whole values only
    EXPECT_EQ(lifeyearsOf(*paths, "HIGH INTENSITY"), 10);
    EXPECT_EQ(lifeyearsOf(*paths, "PAINT"), 0);
    EXPECT_EQ(lifeyearsOf(*paths, "VINYL"), std::nullopt);
}

}  // namespace
