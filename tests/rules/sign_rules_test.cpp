// The sign rules on a buffered sign record: the stamp, the roll-ups, replacement due,
// labour, MUTCD defaults per call site, the history copy, road sections and log points.
#include "rules/sign_rules.h"

#include <gtest/gtest.h>

#include "rules/numbers.h"
#include "rules_fixture.h"

namespace tbrules {
namespace {

using tb::data::Cursor;
using tb::rules::CursorRecord;

// Tests that need further tables call make() again with their own list. The helpers below return a
// cursor standing on the row they have just added, and the rules under test then change that
// cursor through a CursorRecord.
class SignRules : public RulesFixture {
  protected:
    void SetUp() override {
        RulesFixture::SetUp();
        make({"sign", "insp2", "maint2"});
    }
    // The sign with these fields, buffered, as the sign form shows it.
    Cursor& signWith(const tbtest::Row& row) {
        addRows("sign", {row});
        Cursor& c = open("sign");
        // Rows gather in a table when a test adds several, so only the bottom one is sure to be
        // the row just written.
        c.goBottom();
        return c;
    }
    // A second row of a table standing for a line, an inspection or a job.
    Cursor& rowOf(const std::string& table, const tbtest::Row& row) {
        // The row is added before the table is opened, and the cursor is then moved to it, so a
        // test can use the reference at once.
        addRows(table, {row});
        Cursor& c = open(table);
        c.goBottom();
        return c;
    }
};

// A line dated on or after the sign's last replacement stamps the sign, and an earlier one changes
// nothing. Only a strictly later date counts as another replacement: against 2025-02-01, a line of
// March raises times from 2 to 3, while one of the same day leaves it at 2.
TEST_F(SignRules, StampFromASignItemLaterSameOrEarlier) {
    make({"rsal"});
    struct Case {
        const char* line;  // the line's date
        bool applied;
        double times;
        const char* replace;
    };
    for (const Case& c : std::vector<Case>{{"20250301", true, 3, "20250301"},
                                           {"20250201", true, 2, "20250201"},
                                           {"20250101", false, 2, "20250201"}}) {
        SCOPED_TRACE(c.line);
        // Each case needs the sign as first seeded, so the cursors of the last pass are closed and
        // the references to them are not used again.
        session.closeAll();
        make({"sign", "rsal"});
        Cursor& sign = signWith({{"sign_id", "1"}, {"replace", "20250201"}, {"times", "2"},
                                 {"mattype", "ALUMINUM"}, {"cost", "1"}});
        Cursor& line = rowOf("rsal", {{"tagnum", "R1-1"}, {"rcvdate", c.line}, {"rcvqty", "3"},
                                      {"cost", "12.345"}, {"mattype", "STEEL"}, {"manuf", "3M"}});
        CursorRecord s(sign);
        auto o = tb::rules::stampSign(s, CursorRecord(line));
        EXPECT_EQ(o.applied, c.applied);
        EXPECT_EQ(sign.number("times").toDouble(), c.times);
        EXPECT_EQ(sign.get("replace"), Value::date(Date::parseDtos(c.replace)));
        // The sign takes the cost of the whole line, not of one piece: 37.035 is rounded up to
        // 37.04 at two decimals. A refused line leaves the seeded 1.
        EXPECT_EQ(sign.number("cost").toDouble(), c.applied ? 37.04 : 1);  // 3 × 12.345
        // The sign already had a material, so the line's STEEL does not replace it, whereas the
        // blank manuf is filled from the line. Eight characters are compared because that is the
        // length of the word, whatever blanks follow it.
        EXPECT_EQ(sign.text("mattype").substr(0, 8), "ALUMINUM");
        EXPECT_EQ(tb::data::trim(sign.text("manuf")), c.applied ? "3M" : "");
        EXPECT_EQ(tb::data::trim(sign.text("cond")), c.applied ? "Excellent" : "");
    }
}

// An inspection counts when it names the same sign and is not older than the date the sign holds.
// A blank date ranks before any real one, so an undated inspection reaches only an undated sign.
TEST_F(SignRules, InspectionRollsUpOnTheSameDayNotAnEarlierOne) {
    struct Case {
        const char* what;
        const char* signDate;
        const char* inspId;
        const char* inspDate;
        bool applied;
    };
    // Each pair of dates is the sign's first, then the inspection's. The sign is number 5
    // throughout; the last two cases change only the inspection's number, with a date that would
    // otherwise be accepted.
    const std::vector<Case> cases = {
        {"same day", "20250510", "5", "20250510", true},
        {"a day later", "20250510", "5", "20250511", true},
        {"a day earlier", "20250510", "5", "20250509", false},
        {"undated, sign dated", "20250510", "5", "", false},
        {"undated, sign undated", "", "5", "", true},
        {"dated, sign undated", "", "5", "20200101", true},
        {"another sign", "", "6", "20250510", false},
        {"blank sign ID", "", "", "20250510", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.closeAll();
        make({"sign", "insp2"});
        Cursor& sign = signWith({{"sign_id", "5"}, {"rdate", c.signDate}, {"cond", "Poor"},
                                 {"reflect2", "12.5"}});
        Cursor& insp = rowOf("insp2", {{"sign_id", c.inspId}, {"date", c.inspDate},
                                       {"cond_1", "Good"}, {"cond_2", "Fair"}, {"cond_3", ""},
                                       {"cond_4", "Excellent"}, {"reflect2", "250.5"}});
        CursorRecord s(sign);
        EXPECT_EQ(tb::rules::rollUpInspection(s, CursorRecord(insp)).applied, c.applied);
        // The first condition goes to the sign's cond and the second to cond_pole. When the
        // roll-up is refused, the seeded Poor, the blank pole condition and 12.5 must all still be
        // there.
        EXPECT_EQ(tb::data::trim(sign.text("cond")), c.applied ? "Good" : "Poor");
        EXPECT_EQ(tb::data::trim(sign.text("cond_pole")), c.applied ? "Fair" : "");
        EXPECT_EQ(sign.number("reflect2").toDouble(), c.applied ? 250.5 : 12.5);
        if (c.applied) {
            // The sign takes over the inspection's date, which the next inspection is then
            // measured against. In the case with both undated this compares two blank dates.
            EXPECT_EQ(sign.get("rdate"), insp.get("date"));
        }
    }
}

// The maintenance form's job page: the date stamps only the maintenance date; leaving the
// sign work renews the sign for a later new-sign job, else puts back what entering remembered.
TEST_F(SignRules, MaintenanceDateAndNewSignRollUp) {
    // The last maintenance, 2015-06-01, is later than the last replacement, 2015-01-10. The job's
    // first date, 2015-05-01, lies between the two, so its refusal shows that stampMaintDate
    // compares with mantdate and not with replace.
    Cursor& sign = signWith({{"sign_id", "5"}, {"replace", "20150110"}, {"times", "2"},
                             {"visi", "Poor"}, {"reflect", "Fair"}, {"mantdate", "20150601"}});
    Cursor& job = rowOf("maint2", {{"maint_id", "41"}, {"sign_id", "5"}, {"date", "20150501"}});
    CursorRecord s(sign), j(job);
    // Reads the cursor anew at each call, so it shows what the rules have written through s since.
    // The order is replacement date, visi, reflect, times.
    auto state = [&] {
        return sign.date("replace").dtos() + " " + tb::data::trim(sign.text("visi")) + " " +
               tb::data::trim(sign.text("reflect")) + " " + sign.number("times").toString();
    };
    EXPECT_FALSE(tb::rules::stampMaintDate(s, j).applied) << "earlier than the last";
    job.replace("date", day(2015, 7, 1));
    EXPECT_TRUE(tb::rules::stampMaintDate(s, j).applied);
    EXPECT_EQ(sign.date("mantdate"), ymd(2015, 7, 1));
    EXPECT_EQ(state(), "20150110 Poor Fair 2") << "the date renews nothing";

    // The renewal fields are remembered before anything is rolled up. Passing this copy with N is
    // what brings back 20150110, Poor, Fair and 2 further down.
    const tb::rules::SignRenewal entered = tb::rules::SignRenewal::of(s);
    EXPECT_TRUE(tb::rules::rollUpNewSign(s, j, "Y", entered).applied);
    EXPECT_EQ(state(), "20150701 Excellent Excellent 3");
    EXPECT_TRUE(tb::rules::rollUpNewSign(s, j, "N", entered).applied);
    EXPECT_EQ(state(), "20150110 Poor Fair 2") << "changed within the visit";
    tb::rules::rollUpNewSign(s, j, "Y", entered);
    // This copy is taken when the sign is already renewed, so N with it puts back the renewed
    // values. What N restores depends wholly on when the copy was made.
    const tb::rules::SignRenewal later = tb::rules::SignRenewal::of(s);
    tb::rules::rollUpNewSign(s, j, "N", later);
    EXPECT_EQ(state(), "20150701 Excellent Excellent 3") << "a later visit keeps the renewal";
    // The sign's replacement date is by now the job's own, 2015-07-01. Since only a later job
    // renews, times stays at 3 instead of going to 4.
    tb::rules::rollUpNewSign(s, j, "Y", later);
    EXPECT_EQ(state(), "20150701 Excellent Excellent 3") << "not later than the replacement";
    EXPECT_EQ(sign.date("mantdate"), ymd(2015, 7, 1));

    // From here the job names sign 6 while the record is sign 5. Both rules compare the two
    // numbers first, so even N, which would otherwise restore the entered values, leaves the sign
    // alone.
    job.replace("sign_id", txt("6"));
    EXPECT_FALSE(tb::rules::rollUpNewSign(s, j, "N", entered).applied) << "another sign";
    EXPECT_FALSE(tb::rules::stampMaintDate(s, j).applied);
    EXPECT_EQ(state(), "20150701 Excellent Excellent 3");
}

// A new-sign job renews the sign once however often it is rolled up or re-dated; another
// work undoes what the job applied, and only that.
TEST_F(SignRules, MaintenanceRollUpCountsAJobOnceAndUndoesOnlyItsOwn) {
    Cursor& sign = signWith({{"sign_id", "5"}, {"replace", "20240101"}, {"times", "2"},
                             {"visi", "Poor"}, {"reflect", "Fair"}, {"mantdate", "20250101"}});
    Cursor& job = rowOf("maint2", {{"maint_id", "41"}, {"sign_id", "5"}, {"date", "20250601"}});
    CursorRecord s(sign), j(job);
    // One object serves the whole visit: it remembers under the job's number what the sign held
    // before and what the job put there. The later calls with 41 rely on that memory.
    tb::rules::MaintRollup rollup;
    auto state = [&] {
        return std::make_tuple(sign.date("replace").dtos(), tb::data::trim(sign.text("visi")),
                               tb::data::trim(sign.text("reflect")), sign.number("times").toDouble());
    };
    using S = std::tuple<std::string, std::string, std::string, double>;

    // The job is later than both dates on the sign, so it sets the replacement date, both ratings
    // and the maintenance date, and raises times from 2 to 3.
    EXPECT_TRUE(rollup.apply(s, j, "41", "Y").applied);
    EXPECT_EQ(state(), (S{"20250601", "Excellent", "Excellent", 3}));
    EXPECT_EQ(sign.date("mantdate"), ymd(2025, 6, 1));
    rollup.apply(s, j, "41", "Y");  // another cell left
    EXPECT_EQ(state(), (S{"20250601", "Excellent", "Excellent", 3}));
    // The new date is later than the replacement date the job itself set, which would count again
    // if the job were not remembered. The date moves to 9 June and times stays 3.
    job.replace("date", day(2025, 6, 9));  // re-dated: still one replacement
    rollup.apply(s, j, "41", "Y");
    EXPECT_EQ(state(), (S{"20250609", "Excellent", "Excellent", 3}));

    // Any work other than Y takes the renewal back to the values from before the first apply, so
    // times returns to 2 although the job was rolled up three times.
    rollup.apply(s, j, "41", " ");  // the work is no new sign any more
    EXPECT_EQ(state(), (S{"20240101", "Poor", "Fair", 2}));
    EXPECT_EQ(sign.date("mantdate"), ymd(2025, 6, 9)) << "the maintenance date stays";

    rollup.apply(s, j, "41", "Y");
    // Undo puts a field back only while it still holds what the job wrote. Excellent has become
    // Good here, so visi is left, while the date, reflect and times return to 20240101, Fair and
    // 2.
    sign.replace("visi", txt("Good"));  // typed over since
    rollup.undo(s, "41");
    EXPECT_EQ(state(), (S{"20240101", "Good", "Fair", 2}));

    // The job is dated after the last replacement, 2024-01-01, but before the maintenance date of
    // 2025-03-01. The maintenance date alone is enough to refuse it, work Y or not.
    job.replace("date", day(2025, 1, 1));
    sign.replace("mantdate", day(2025, 3, 1));
    EXPECT_FALSE(rollup.apply(s, j, "41", "Y").applied) << "older than the maintenance date";
    EXPECT_EQ(state(), (S{"20240101", "Good", "Fair", 2}));

    tb::rules::MaintRollup fresh;  // nothing remembered: only the date
    // The same day as the maintenance date is accepted. With N and no memory of job 41 there is
    // nothing to put back, so the renewal fields stay as they are.
    job.replace("date", day(2025, 3, 1));
    EXPECT_TRUE(fresh.apply(s, j, "41", "N").applied);
    EXPECT_EQ(state(), (S{"20240101", "Good", "Fair", 2}));
}

// The years of sheeting life are added to the later of the two dates. A blank date loses to a real
// one, and with no date at all, or a life of zero or none, there is no due date.
TEST(ReplacementDue, LaterDatePlusSheetingLife) {
    struct Case {
        std::optional<int> life;
        Date dateer, replace, due;
    };
    // In the third case dateer, 2016-01-01, is later than the replacement of 2015-06-02, so seven
    // years lead to 2023-01-01. From 29 February one year leads to 28 February 2025, while four
    // years reach 29 February 2028 because that is a leap year too.
    const std::vector<Case> cases = {
        {7, ymd(2010, 3, 15), {}, ymd(2017, 3, 15)},
        {7, ymd(2010, 3, 15), ymd(2015, 6, 2), ymd(2022, 6, 2)},
        {7, ymd(2016, 1, 1), ymd(2015, 6, 2), ymd(2023, 1, 1)},
        {1, ymd(2024, 2, 29), {}, ymd(2025, 2, 28)},
        {4, ymd(2024, 2, 29), {}, ymd(2028, 2, 29)},
        {0, ymd(2010, 3, 15), {}, {}},
        {std::nullopt, ymd(2010, 3, 15), {}, {}},
        {7, {}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tb::rules::replacementDue(c.life, c.dateer, c.replace), c.due)
            << c.dateer.dtos() << " " << c.replace.dtos();
}

// This form of replacementDue takes the life from the sheeting table by the sign's manuf: ten
// years from 2020-07-04 give 2030-07-04.
TEST_F(SignRules, ReplacementDueLooksUpTheSheeting) {
    tb::frame::TableDef manuf = *tb::frame::findTable("tabmanuf");
    make(manuf, {{"HIGH INTENSITY", "10"}, {"PAINT", "0"}});
    Cursor& sign = signWith({{"manuf", "HIGH INTENSITY"}, {"dateer", "20200704"}});
    Cursor& tab = open("tabmanuf");
    tab.goTop();
    EXPECT_EQ(tb::rules::replacementDue(CursorRecord(sign), tab), ymd(2030, 7, 4));
    EXPECT_EQ(tab.recno(), 1) << "the sheeting table keeps its place";
    // The sheeting table has no row of this name. That is treated like a life of none: the result
    // is a blank date, not an error.
    sign.replace("manuf", txt("VINYL"));
    EXPECT_EQ(tb::rules::replacementDue(CursorRecord(sign), tab), Date{});
}

TEST_F(SignRules, LabourIsRateTimesHoursOnlyWhenZero) {
    // The expected labour is written as digits and scale, so {4063, 2} is 40.63. This compares
    // exact decimals, with no floating point on the expected side.
    struct Case {
        double rate, hours;
        Decimal labour;
    };
    // The product is rounded once, at the end, to two decimals: 12.5 × 3.25 = 40.625 gives 40.63,
    // 20.125 × 2.5 = 50.3125 gives 50.31, and 12.3456 × 1.5 = 18.5184 gives 18.52. The rate keeps
    // four decimals on the way in, the hours two.
    for (const Case& c : std::vector<Case>{{12.5, 3.25, {4063, 2}},
                                           {20.125, 2.5, {5031, 2}},
                                           {12.3456, 1.5, {1852, 2}},
                                           {12.3456, 3, {3704, 2}}})
        EXPECT_EQ(tb::rules::labour(Decimal::fromDouble(c.rate, 4), Decimal::fromDouble(c.hours, 2)),
                  c.labour)
            << c.rate << " × " << c.hours;

    Cursor& job = rowOf("maint2", {{"rate", "12.5"}, {"hours", "3.25"}});
    CursorRecord j(job);
    EXPECT_TRUE(tb::rules::fillLabour(j).applied);
    EXPECT_EQ(job.number("labor"), Decimal(4063, 2));
    // Nine hours would come to 112.50, but labor already holds 40.63 and so the rule does nothing.
    job.replace("hours", num(9));
    EXPECT_FALSE(tb::rules::fillLabour(j).applied) << "an amount is never recomputed";
    EXPECT_EQ(job.number("labor"), Decimal(4063, 2));

    // Setting labor to zero lets the rule work again. The largest rate and hours then multiply to
    // about 99999899.00, more than the field can hold: the rule reports this in refused and leaves
    // labor at zero.
    job.replace("labor", num(0));
    job.replace("rate", num(9999.9999));
    job.replace("hours", num(9999.99));
    auto o = tb::rules::fillLabour(j);
    EXPECT_EQ(o.refused, "Value 99999899.00 is too large for LABOR of maint2");
    EXPECT_EQ(job.number("labor"), Decimal{});
}

// The rate comes from the row the cursor stands on; no other row is searched for. A mismatch, a
// missing record or a last argument of true gives a zero rate.
TEST(EmployeeRate, OnlyTheEmployeeUnderThePointerWithTheSameInitials) {
    tb::data::Session s;
    auto store = std::make_shared<tb::data::MemoryStore>(
        "dwsfmast", std::vector<tb::data::FieldDef>{tb::xbase::field("INITIAL01", 'C', 5),
                                                    tb::xbase::field("RATE01", 'N', 7, 4)});
    // The initials are stored with blanks up to the field's five characters, yet JQP must match
    // them. The rate is held as digits and scale, here 12.5000.
    store->append({txt("JQP  "), Value::number({125000, 4})});
    Cursor& emp = s.open("dwsfmast", store);
    emp.goTop();
    CursorRecord e(emp);
    EXPECT_EQ(tb::rules::employeeRate("JQP", &e, false), Decimal(125000, 4));
    EXPECT_EQ(tb::rules::employeeRate("ABC", &e, false), Decimal{});
    EXPECT_EQ(tb::rules::employeeRate("JQP", &e, true), Decimal{});
    EXPECT_EQ(tb::rules::employeeRate("JQP", nullptr, false), Decimal{});
}

// One code, one target, every call site: each takes what its row says.
TEST_F(SignRules, MutcdDefaultsDifferPerCallSite) {
    make({"sleg", "raw"});
    addRows("sleg", {{{"legend", "R1-1"}, {"ldesc", "STOP"}, {"lprice", "45.5"},
                      {"back_color", "RED"}, {"leg_color", "WHITE"}, {"size", "30X30"},
                      {"mattype", "ALUMINUM"}, {"type", "REGULATORY"}}});
    // This one row is the source for every case. It stays open and in place through the loop,
    // which closes only the target table.
    Cursor& code = open("sleg");
    code.goTop();
    using tb::rules::MutcdSite;
    // Only the fields listed in want are checked, so a field missing from a case says nothing
    // about what that site does with it.
    struct Case {
        MutcdSite site;
        const char* table;
        std::vector<std::pair<const char*, const char*>> want;  // field → value after
    };
    // Each target starts with BLUE and OLD, so the cases show which filled fields a site
    // overwrites. SignForm keeps the colour but replaces the description, UpdateSignFields
    // replaces both and keeps the cost, and ItemForm keeps both. The target names differ too: the
    // price goes to acost on an item, and the type to signtype on items and receipts.
    const std::vector<Case> cases = {
        {MutcdSite::SignForm, "sign",
         {{"cost", "12"}, {"back_color", "BLUE"}, {"leg_color", "WHITE"}, {"desc", "STOP"},
          {"type", "REGULATORY"}}},
        {MutcdSite::SignByDescription, "sign",
         {{"cost", "45.5"}, {"back_color", "RED"}, {"desc", "STOP"}}},
        {MutcdSite::UpdateSignFields, "sign",
         {{"cost", "12"}, {"back_color", "RED"}, {"size", "30X30"}, {"desc", "STOP"}}},
        {MutcdSite::SignSecondCode, "sign", {{"desc2", "STOP"}, {"desc", "OLD"}, {"cost", "12"}}},
        {MutcdSite::ItemForm, "raw",
         {{"acost", "45.5"}, {"back_color", "BLUE"}, {"desc", "OLD"}, {"signtype", "REGULATORY"},
          {"tagnum", ""}}},
        {MutcdSite::ReceiptForm, "rrcp",
         {{"tagnum", "R1-1"}, {"cost", "45.5"}, {"back_color", "RED"}, {"desc", "STOP"},
          {"signtype", "REGULATORY"}}},
    };
    make({"rrcp"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        std::string cost = std::string(c.table) == "sign" ? "cost" : "acost";
        tbtest::Row row = {{"back_color", "BLUE"}, {"desc", "OLD"}};
        // With 12 already in the cost, a site that keeps a filled cost shows 12 and one that
        // overwrites it shows 45.5. Items and receipts start without a cost, so theirs is filled.
        if (std::string(c.table) == "sign") row.push_back({"cost", "12"});
        Cursor& target = rowOf(c.table, row);
        CursorRecord t(target);
        EXPECT_TRUE(tb::rules::applyMutcdDefaults(c.site, t, CursorRecord(code)).applied);
        for (const auto& [field, value] : c.want) {
            // Numbers are brought to one decimal on both sides, so that 12 in the list equals a
            // field stored with more decimals. Text loses only its trailing blanks.
            Value v = target.get(field);
            std::string got = v.isNumeric() ? v.asDecimal().rescaled(1).toString()
                                            : tb::data::trimRight(v.asText());
            std::string want = value;
            if (v.isNumeric()) want = Decimal::fromDouble(std::stod(value), 1).toString();
            EXPECT_EQ(got, want) << field;
        }
        // Several cases in a row use the sign table, and rowOf adds a row and opens the table
        // afresh each time. The target reference must not be used after this.
        session.close(c.table);
    }
}

TEST_F(SignRules, HistoryCopyKeepsTheOldNumberWithTheRemark) {
    Cursor& sign = signWith({{"sign_id", "                  17"}, {"sign_no", "100"},
                             {"legend", "R1-1"}, {"notes", "Bent post.   "}});
    sign.replace("sign_no", txt("200"));  // the new number, not yet saved
    // The old number is handed in because the cursor already shows 200. historyCopy appends a
    // buffered row and then returns to the sign it came from.
    tb::data::RecNo copy = tb::rules::historyCopy(sign, "100", ymd(2026, 7, 4));
    EXPECT_EQ(tb::data::trim(sign.text("sign_no")), "200") << "back on the shown sign";
    ASSERT_TRUE(save());
    ASSERT_EQ(count("sign"), 2u);
    // The record number handed back is negative because the copy was still an unsaved row at that
    // time. After the save the same row is record 2.
    EXPECT_LT(copy, 0);
    // The copy takes the old number and gives up the sign ID, which remains on the first row
    // alone. It carries over the other fields, such as the legend.
    EXPECT_EQ(text("sign", 2, "sign_no"), "100");
    EXPECT_EQ(text("sign", 2, "sign_id"), "");
    EXPECT_EQ(text("sign", 2, "activity"), "Y");
    EXPECT_EQ(text("sign", 2, "legend"), "R1-1");
    EXPECT_EQ(val("sign", 2, "date"), day(2026, 7, 4));
    // The trailing blanks of the old notes are cut before the remark is joined on. The ID and the
    // number go in with the padding of their fields, which is where the wide gaps come from.
    EXPECT_EQ(val("sign", 2, "notes").asText(),
              "Bent post.                  17 SIGN ID REASSIGNED TO SIGN NUMBER "
              "100                  ON 07/04/2026");
    EXPECT_EQ(text("sign", 1, "sign_no"), "200");
    EXPECT_EQ(tb::data::trim(text("sign", 1, "sign_id")), "17");
}

TEST_F(SignRules, RoadSectionFillAndRouteFill) {
    // The road table is made once, before the loop, since the cases only read it. The sign table
    // is made anew for each.
    make({"rdmast"});
    addRows("rdmast", {{{"loccode", "CR100-0010"}, {"route", "CR100"}, {"roadname", "MAIN ST"},
                        {"fromloc", "ELM AVE"}, {"twp", "T01"}}});
    struct Case {
        const char* what;
        const char* loccode;
        const char* route;
        bool mervo;
        tb::rules::SectionFill fill;
        const char* fromloc;
    };
    using F = tb::rules::SectionFill;
    // A route equal to the first seven characters of the code counts as already filled: CR100-0
    // for CR100-0010 gives Kept. Any other route, blank or CR7, is replaced with the section's.
    // With the flag set, the road name and route are still filled but fromloc keeps its OLD.
    const std::vector<Case> cases = {
        {"filled", "CR100-0010", "", false, F::Filled, "ELM AVE"},
        {"another route", "CR100-0010", "CR7", false, F::Filled, "ELM AVE"},
        {"route is the code's", "CR100-0010", "CR100-0", false, F::Kept, "OLD"},
        {"keeps the location", "CR100-0010", "", true, F::Filled, "OLD"},
        {"missing", "CR999", "", false, F::NotFound, "OLD"},
        {"no code", "", "", false, F::NoCode, "OLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.closeAll();
        make({"sign"});
        Cursor& sign = signWith({{"loccode", c.loccode}, {"route_no", c.route}, {"fromloc", "OLD"}});
        Cursor& rd = open("rdmast");
        rd.setOrder("rr");
        CursorRecord s(sign);
        EXPECT_EQ(tb::rules::fillFromSection(s, rd, c.mervo), c.fill);
        EXPECT_EQ(tb::data::trim(sign.text("fromloc")), c.fromloc);
        // The lookup may need another order of the road table, so it must put back the caller's.
        // This holds in every case, also when no section is found or no code is given.
        EXPECT_EQ(rd.order(), "rr");
        if (c.fill == F::Filled) {
            EXPECT_EQ(tb::data::trim(sign.text("road_name")), "MAIN ST");
            EXPECT_EQ(tb::data::trim(sign.text("unit")), "T01");
            EXPECT_EQ(tb::data::trim(sign.text("route_no")), "CR100");
        }
    }
    EXPECT_TRUE(tb::rules::keepsLocation("Mervo County"));
    EXPECT_FALSE(tb::rules::keepsLocation("Merv"));

    // The sign now has a route but no section code and no road name, which is the state
    // fillFromRoute works on. Once it has filled the road name, a second call finds nothing to do.
    session.closeAll();
    make({"sign"});
    Cursor& sign = signWith({{"route_no", "CR100"}});
    Cursor& rd = open("rdmast");
    CursorRecord s(sign);
    EXPECT_TRUE(tb::rules::fillFromRoute(s, rd));
    EXPECT_EQ(tb::data::trim(sign.text("road_name")), "MAIN ST");
    EXPECT_EQ(tb::data::trim(sign.text("fromloc")), "ELM AVE");
    EXPECT_FALSE(tb::rules::fillFromRoute(s, rd)) << "a road name is there now";

    // newSection writes into the current row, so the row must be appended first. It derives the
    // route from the code, again as the first seven characters: CR200-0005 gives CR200-0.
    rd.append();
    CursorRecord added(rd);
    tb::rules::newSection(added, "CR200-0005", "OAK RD");
    EXPECT_EQ(tb::data::trim(rd.text("route")), "CR200-0");
    EXPECT_EQ(tb::data::trim(rd.text("loccode")), "CR200-0005");
    EXPECT_EQ(tb::data::trim(rd.text("roadname")), "OAK RD");
}

// A mile has 5280 feet, and each rule fills its field from the other only while its own is zero:
// point 0.1 gives 528 feet, and 264 feet give point 0.05. Feet are rounded to whole numbers, so
// 0.0001 of a mile, 0.528 feet, becomes 1.
TEST_F(SignRules, LogPointAndFeetAndDorva) {
    struct Case {
        double point, feet;
        bool fromPoint;
        double wantPoint, wantFeet;
    };
    Cursor& sign = signWith({});
    CursorRecord s(sign);
    for (const Case& c : std::vector<Case>{{0.1, 0, true, 0.1, 528},
                                           {0, 264, false, 0.05, 264},
                                           {1.5, 100, true, 1.5, 100},
                                           {2.5, 7, false, 2.5, 7},
                                           {0.0001, 0, true, 0.0001, 1}}) {
        // All cases share one row, so both fields are set each time; otherwise a value filled by
        // the case before would block the rule.
        sign.replace("log_point", num(c.point));
        sign.replace("log_feet", num(c.feet));
        c.fromPoint ? tb::rules::fillLogFeet(s) : tb::rules::fillLogPoint(s);
        EXPECT_EQ(sign.number("log_point").toDouble(), c.wantPoint) << c.point << "/" << c.feet;
        EXPECT_EQ(sign.number("log_feet").toDouble(), c.wantFeet) << c.point << "/" << c.feet;
    }
    // The two texts are read as feet and added: 500 + 160 = 660 feet, an eighth of a mile. Unlike
    // the two rules above, dorva writes over the point and feet that the last case left.
    sign.replace("inter_rout", txt("500"));
    sign.replace("offset", txt("160"));
    EXPECT_TRUE(tb::rules::dorva(s).applied);
    EXPECT_EQ(sign.number("log_point").toDouble(), 0.125);
    EXPECT_EQ(sign.number("log_feet").toDouble(), 660);

    // Leading blanks are skipped and reading stops at the first character that cannot belong to
    // the number. Text that does not begin with a number gives zero, even if digits come later, as
    // in N 12.
    for (auto [text, value] : std::vector<std::pair<const char*, double>>{
             {"  160 FT", 160}, {"-2.5", -2.5}, {"N 12", 0}, {"", 0}, {"12.", 12}, {".5", 0.5}})
        EXPECT_EQ(tb::rules::leadingNumber(text).toDouble(), value) << text;
}

}  // namespace
}  // namespace tbrules
