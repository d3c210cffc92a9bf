// Usage and receipt postings on the registered tables: one line through the worked
// sequences, order lines filled and taken back, new items, the cost question and the
// sign stamp of a sign item.
#include "rules/stock.h"

#include <gtest/gtest.h>

#include <functional>

#include "rules_fixture.h"

namespace tbrules {
namespace {

using tb::data::Cursor;

// Steps state the result they expect in this form, and item() of each fixture returns the same
// pair for a record, so the two are compared number by number.
struct Stock {
    double hand, other;  // on hand and used (usage) or on order (receipts)
};

// The tests address items by record number, so the order of the seeded rows matters: 1 is A at M,
// 2 is A at N, 3 is B at M. The same tag at two locations shows that a line finds its item by
// both.
class UsageLines : public RulesFixture {
  protected:
    void SetUp() override {
        RulesFixture::SetUp();
        make({"raw", "rsal", "sign"});
        addRows("raw", {{{"tagnum", "A"}, {"loc", "M"}, {"qtyhand", "100"}},
                        {{"tagnum", "A"}, {"loc", "N"}, {"qtyhand", "30"}},
                        {{"tagnum", "B"}, {"loc", "M"}, {"qtyhand", "50"}, {"acost", "15"},
                         {"cost", "15"}, {"supnum", "9"}}});
    }
    Stock item(uint32_t r) { return {number("raw", r, "qtyhand"), number("raw", r, "sellqty")}; }
};

// Each save first gives back what the stored line had posted and then posts the line as it stands
// now. Item A at M goes from 100 to 95 for 5, then to 97 when the line drops to 3, and back to 100
// once the line moves to B, which goes from 50 to 47.
TEST_F(UsageLines, WorkedSequenceMovesOnlyWhatTheLinePosted) {
    Cursor& sign = open("sign");
    Cursor& raw = open("raw");
    Cursor& rsal = open("rsal");
    // This ties the posting to the line cursor once; afterwards every save of rsal moves the
    // stock. The steps therefore only edit the line and never touch the items themselves.
    tb::rules::postUsage(rsal, {.items = raw.storePtr(), .signs = sign.storePtr()});
    const Value d1 = day(2026, 3, 4);
    struct Step {
        const char* what;
        std::function<void()> act;
        Stock am, an, bm;
    };
    // The steps build on each other: all of them edit the one line appended by the first, so they
    // cannot be reordered or run singly.
    std::vector<Step> steps = {
        {"new line A at M, 5",
         [&] {
             rsal.append();
             rsal.replace("tagnum", txt("A"));
             rsal.replace("loc", txt("M"));
             rsal.replace("rcvqty", num(5));
             rsal.replace("rcvdate", d1);
             rsal.replace("cost", num(2.25));
             rsal.replace("supnum", num(77));
             rsal.replace("units", txt("BOX"));
         },
         {95, 5}, {30, 0}, {50, 0}},
        {"lowered to 3", [&] { rsal.replace("rcvqty", num(3)); }, {97, 3}, {30, 0}, {50, 0}},
        {"moved to item B", [&] { rsal.replace("tagnum", txt("B")); }, {100, 0}, {30, 0}, {47, 3}},
        {"moved to location N of A",
         [&] {
             rsal.replace("tagnum", txt("A"));
             rsal.replace("loc", txt("N"));
         },
         {100, 0}, {27, 3}, {50, 0}},
        // It shows 9 when deleted but posted 3: it gives back 3.
        {"deleted",
         [&] {
             rsal.replace("rcvqty", num(9));
             rsal.markDeleted();
         },
         {100, 0}, {30, 0}, {50, 0}},
    };
    for (const Step& s : steps) {
        s.act();
        ASSERT_TRUE(save()) << s.what;
        // The three records are checked after every step, so an item the step should not have
        // touched is noticed as well.
        for (auto [rec, want] : {std::pair{1u, s.am}, {2u, s.an}, {3u, s.bm}}) {
            EXPECT_EQ(item(rec).hand, want.hand) << s.what << ", item " << rec;
            EXPECT_EQ(item(rec).other, want.other) << s.what << ", item " << rec;
        }
    }
    // First postings dated each item; the lowering was not one.
    EXPECT_EQ(val("raw", 1, "selldate"), d1);
    // The last quantity stays 5 although the line was lowered to 3. A move to another item does
    // count as a first posting there, which is why records 2 and 3 both show 3.
    EXPECT_EQ(number("raw", 1, "lastqty"), 5);
    EXPECT_EQ(number("raw", 3, "lastqty"), 3);
    EXPECT_EQ(number("raw", 2, "lastqty"), 3);
    // Empty fields were filled from the first line; those already set stayed.
    EXPECT_EQ(number("raw", 1, "acost"), 2.25);
    EXPECT_EQ(number("raw", 1, "supnum"), 77);
    EXPECT_EQ(text("raw", 1, "units"), "BOX");
    EXPECT_EQ(number("raw", 3, "acost"), 15);
    EXPECT_EQ(number("raw", 3, "supnum"), 9);
}

TEST_F(UsageLines, UsedNeverBelowZeroOnHandMayBeAndMissingItemsPostNothing) {
    // This line is written straight to the table, before the posting is attached, so the item
    // never had its 5 deducted. That gives a stored line larger than the item's used total.
    addRows("rsal", {{{"tagnum", "A"}, {"loc", "M"}, {"rcvqty", "5"}}});
    Cursor& raw = open("raw");
    Cursor& rsal = open("rsal");
    tb::rules::postUsage(rsal, {.items = raw.storePtr()});
    rsal.goTop();
    // Lowering 5 to 3 returns 2 to the stock, so 102 are on hand. The used total would become -2
    // and is held at zero.
    rsal.replace("rcvqty", num(3));  // the used total is 0: lowering by 2 leaves 0
    ASSERT_TRUE(save());
    EXPECT_EQ(item(1).hand, 102);
    EXPECT_EQ(item(1).other, 0);

    // No item has this number. The save still succeeds: the stored 3 go back to A, 102 + 3 = 105,
    // and nothing is posted elsewhere.
    rsal.replace("tagnum", txt("NOSUCH"));
    ASSERT_TRUE(save());
    EXPECT_EQ(item(1).hand, 105) << "moved to no item: the 3 it had stored went back";
    // The stored line now belongs to no item, so there is nothing to give back and all 60 are
    // taken from B: 50 - 60 = -10. On hand is allowed below zero, unlike the used total.
    rsal.replace("tagnum", txt("B"));
    rsal.replace("rcvqty", num(60));
    ASSERT_TRUE(save());
    EXPECT_EQ(item(3).hand, -10) << "corrected to an item: the whole quantity, first posting";
    EXPECT_EQ(number("raw", 3, "lastqty"), 60);
}

// A sign item's line stamps the sign its signnum names, in the same save; a line dated
// before the last replacement does not; an item that is no sign item does not.
TEST_F(UsageLines, SignItemLineStampsItsSign) {
    // The Y in anotheri is what makes this item, record 4, a sign item. Without it a line's
    // signnum has no effect, as the last part of the test shows.
    addRows("raw", {{{"tagnum", "R1-1"}, {"loc", "M"}, {"qtyhand", "10"}, {"anotheri", "Y"}}});
    addRows("sign", {{{"sign_id", "7"}, {"replace", "20250101"}, {"times", "2"}, {"size", "30X30"}}});
    Cursor& sign = open("sign");
    Cursor& raw = open("raw");
    Cursor& rsal = open("rsal");
    // The posting writes to the sign table through signs, while signView is the cursor a form has
    // open on it. Passing both lets the test check the stored row and the shown one after the
    // save.
    tb::rules::postUsage(rsal, {.items = raw.storePtr(), .signs = sign.storePtr(), .signView = &sign});
    rsal.append();
    rsal.replace("tagnum", txt("R1-1"));
    rsal.replace("loc", txt("M"));
    rsal.replace("rcvqty", num(2));
    rsal.replace("cost", num(38.5));
    rsal.replace("rcvdate", day(2026, 5, 6));
    rsal.replace("signnum", txt("7"));
    rsal.replace("size", txt("36X36"));
    rsal.replace("desc1", txt("STOP"));
    ASSERT_TRUE(save());
    EXPECT_EQ(val("sign", 1, "replace"), day(2026, 5, 6));
    EXPECT_EQ(number("sign", 1, "times"), 3);
    // Two pieces at 38.50 make 77: the sign receives the cost of the line.
    EXPECT_EQ(number("sign", 1, "cost"), 77);
    EXPECT_EQ(text("sign", 1, "tagnum"), "R1-1");
    for (const char* f : {"visi", "reflect", "cond"}) EXPECT_EQ(text("sign", 1, f), "Excellent");
    EXPECT_EQ(text("sign", 1, "size"), "30X30") << "a filled face field stays";
    EXPECT_EQ(text("sign", 1, "desc"), "STOP");
    EXPECT_EQ(sign.number("times"), Decimal(3, 0)) << "the form's sign shows the stamp";
    EXPECT_EQ(number("raw", 4, "qtyhand"), 8);

    // The line's date equals the replacement date that its own first save set, so the cost is
    // stamped anew, 2 × 40 = 80, but times does not go to 4.
    rsal.replace("cost", num(40));  // the same date again: stamped, not counted
    ASSERT_TRUE(save());
    EXPECT_EQ(number("sign", 1, "cost"), 80);
    EXPECT_EQ(number("sign", 1, "times"), 3);

    // The line is now older than the sign's replacement of 2026-05-06, even though this same line
    // set that date. The cost of 100 it would bring is not written.
    rsal.replace("rcvdate", day(2026, 1, 1));  // before the last replacement
    rsal.replace("cost", num(50));
    ASSERT_TRUE(save());
    EXPECT_EQ(number("sign", 1, "cost"), 80);
    EXPECT_EQ(val("sign", 1, "replace"), day(2026, 5, 6));

    // The new date would be late enough for a stamp and signnum still names the sign. Only the
    // change to an item without the Y keeps the sign as it is.
    rsal.replace("tagnum", txt("A"));  // not a sign item
    rsal.replace("rcvdate", day(2027, 1, 1));
    ASSERT_TRUE(save());
    EXPECT_EQ(val("sign", 1, "replace"), day(2026, 5, 6));
}

// A value the sign cannot hold refuses the whole save: the line, the item and the sign
// stay as they were.
TEST_F(UsageLines, StampThatDoesNotFitRefusesTheSave) {
    addRows("raw", {{{"tagnum", "R1-1"}, {"loc", "M"}, {"qtyhand", "10"}, {"anotheri", "Y"}}});
    addRows("sign", {{{"sign_id", "7"}}});
    Cursor& sign = open("sign");
    Cursor& raw = open("raw");
    Cursor& rsal = open("rsal");
    tb::rules::postUsage(rsal, {.items = raw.storePtr(), .signs = sign.storePtr()});
    rsal.append();
    rsal.replace("tagnum", txt("R1-1"));
    rsal.replace("loc", txt("M"));
    // The sign would be stamped with 1000 × 500 = 500000, more than its cost field can hold.
    rsal.replace("rcvqty", num(1000));
    rsal.replace("cost", num(500));
    rsal.replace("signnum", txt("7"));
    EXPECT_FALSE(save());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0],
              "Failed to update table: Value 500000.00 is too large for COST of sign");
    // The appended line never reaches the table, and the item keeps its 10 although its own
    // posting would have been possible. The posting is all or nothing across the three tables.
    EXPECT_EQ(count("rsal"), 0u);
    EXPECT_EQ(number("raw", 4, "qtyhand"), 10);
    EXPECT_EQ(number("sign", 1, "cost"), 0);
}

// A test first seeds its order lines with orders(), then calls start(), which opens the tables and
// attaches the posting. After that, receive() buffers a receipt and save() posts it.
class ReceiptLines : public RulesFixture {
  protected:
    void SetUp() override {
        RulesFixture::SetUp();
        make({"raw", "rrcp", "rord"});
    }
    // Seeds the items, then opens the tables as the receipt form does.
    void start(const char* hand = "5", const char* acost = "0") {
        // Item A has 8 on order. Its second cost, rtcost, is 5.5 only when the test gives an
        // acost, so the default item has no cost at all. Comparing with a std::string compares the
        // text and not two pointers.
        addRows("raw", {{{"tagnum", "A"}, {"loc", "M"}, {"qtyhand", hand}, {"qtyord", "8"},
                         {"acost", acost}, {"rtcost", acost == std::string("0") ? "0" : "5.5"}},
                        {{"tagnum", "B"}, {"loc", "M"}}});
        rord = &open("rord");
        raw = &open("raw");
        rrcp = &open("rrcp");
        // The posting is kept because the cost tests ask it their question and hand it the answer
        // before they save.
        posting = tb::rules::postReceipts(*rrcp, {.items = raw->storePtr(), .orders = rord->storePtr()});
    }
    // The list of received quantities may be shorter than the list of orders; lines beyond its end
    // start with nothing received.
    void orders(const char* item, std::vector<std::pair<const char*, const char*>> dateQty,
                std::vector<const char*> received = {}) {
        std::vector<tbtest::Row> rows;
        for (size_t i = 0; i < dateQty.size(); ++i)
            rows.push_back({{"tagnum", item},
                            {"rcvdate", dateQty[i].first},
                            {"rcvqty", dateQty[i].second},
                            {"totrcvd", i < received.size() ? received[i] : "0"}});
        addRows("rord", rows);
    }
    // Appends and fills one receipt line in the buffer; nothing is posted until save(). The line
    // stays current, so a test can go on editing it through rrcp.
    void receive(const char* item, double qty, double cost = 7, const char* type = "") {
        rrcp->append();
        rrcp->replace("tagnum", txt(item));
        rrcp->replace("loc", txt("M"));
        rrcp->replace("rcvqty", num(qty));
        rrcp->replace("cost", num(cost));
        rrcp->replace("rcvdate", day(2026, 2, 3));
        rrcp->replace("type", txt(type));
        rrcp->replace("supnum", num(42));
        rrcp->replace("desc", txt("NEW THING"));
        rrcp->replace("legend", txt("R1-1"));
    }
    Stock item(uint32_t r) { return {number("raw", r, "qtyhand"), number("raw", r, "qtyord")}; }
    // The totals come in record order, over all items, not by order date. Expected lists must
    // follow the order in which the lines were seeded.
    std::vector<double> received() {
        std::vector<double> v;
        for (uint32_t r = 1; r <= count("rord"); ++r) v.push_back(number("rord", r, "totrcvd"));
        return v;
    }

    // These pointers stay null until start() has run, so receive() and the edits through rrcp may
    // come only after it.
    Cursor* rord = nullptr;
    Cursor* raw = nullptr;
    Cursor* rrcp = nullptr;
    std::shared_ptr<tb::rules::ReceiptPosting> posting;
};

// The 10 received fill the January line with 5 and leave 5 for February, while March gets none.
// Raising the receipt to 12 puts 2 more on February, making 7. Lowering, moving or deleting it
// afterwards changes the stock but leaves these order lines alone.
TEST_F(ReceiptLines, WorkedListOfOneReceipt) {
    // Entered newest first: the tag puts the oldest order first.
    orders("A", {{"20250301", "10"}, {"20250101", "5"}, {"20250201", "8"}});
    start();
    struct Step {
        const char* what;
        std::function<void()> act;
        Stock a, b;
        std::vector<double> lines;  // 2025-03, 2025-01, 2025-02
    };
    // On order is reduced by what arrives but not below zero: 8 - 10 gives 0. Reversals add the
    // quantity back in full, so lowering 12 to 6 makes 6 on order and moving the line away from A
    // makes 12, more than the 8 it began with.
    std::vector<Step> steps = {
        {"new 10", [&] { receive("A", 10); }, {15, 0}, {0, 0}, {0, 5, 5}},
        {"edited to 12", [&] { rrcp->replace("rcvqty", num(12)); }, {17, 0}, {0, 0}, {0, 5, 7}},
        {"edited to 6", [&] { rrcp->replace("rcvqty", num(6)); }, {11, 6}, {0, 0}, {0, 5, 7}},
        {"item A to B", [&] { rrcp->replace("tagnum", txt("B")); }, {5, 12}, {6, 0}, {0, 5, 7}},
        {"deleted", [&] { rrcp->markDeleted(); }, {5, 12}, {0, 6}, {0, 5, 7}},
    };
    for (const Step& s : steps) {
        s.act();
        ASSERT_TRUE(save()) << s.what;
        EXPECT_EQ(item(1).hand, s.a.hand) << s.what;
        EXPECT_EQ(item(1).other, s.a.other) << s.what;
        EXPECT_EQ(item(2).hand, s.b.hand) << s.what;
        EXPECT_EQ(item(2).other, s.b.other) << s.what;
        EXPECT_EQ(received(), s.lines) << s.what;
    }
    EXPECT_EQ(number("raw", 1, "rcvqty"), 10) << "edits are no new receipt";
    EXPECT_EQ(val("raw", 1, "rcvdate"), day(2026, 2, 3));
    EXPECT_EQ(number("raw", 1, "acost"), 7) << "no posted cost: the receipt's";
    EXPECT_EQ(number("raw", 1, "rtcost"), 7);
    EXPECT_EQ(number("raw", 1, "supnum"), 42);
    EXPECT_EQ(text("raw", 1, "acode"), "Y");
    EXPECT_EQ(text("raw", 1, "anotheri"), "Y") << "a legend makes it a sign item";
    // Item B never saw the 10 or the 12. The line reached it at 6, and that move counts as its
    // first receipt.
    EXPECT_EQ(number("raw", 2, "rcvqty"), 6);
    EXPECT_EQ(count("rrcp"), 1u);
}

TEST_F(ReceiptLines, OpenLinesFillOldestFirstAndDeletionTakesBackNewestFirst) {
    orders("A", {{"20250101", "5"}, {"20250201", "8"}, {"20250301", "9"}}, {"0", "0", "9"});
    // B: the newest line has 4 received, the one before 8.
    orders("B", {{"20250101", "8"}, {"20250201", "6"}}, {"8", "4"});
    // This receipt of 10 is seeded directly, to stand for one posted earlier: the received amounts
    // on B's order lines are set to match the deletion below.
    addRows("rrcp", {{{"tagnum", "B"}, {"loc", "M"}, {"rcvqty", "10"}}});
    start();
    // The first line has room for 5 and the second for 8, which uses 13 of the 20. The third is
    // already full with 9 of 9, so the remaining 7 go to no line.
    receive("A", 20);
    ASSERT_TRUE(save());
    EXPECT_EQ(received(), (std::vector<double>{5, 8, 9, 8, 4})) << "both open lines closed, 7 dropped";

    // The top row is the seeded receipt of B, not the one just saved for A.
    rrcp->goTop();
    rrcp->markDeleted();
    ASSERT_TRUE(save());
    // Taking back starts at B's newest line: its 4 go first, then 6 of the 8 on the older one,
    // leaving 2. A's lines are untouched.
    EXPECT_EQ(received(), (std::vector<double>{5, 8, 9, 2, 0})) << "deleting 10 leaves 0 and 2";
    // The item itself started at zero in both totals, so removing 10 from stock leaves -10 on
    // hand, and the same 10 are on order again.
    EXPECT_EQ(item(2).hand, -10);
    EXPECT_EQ(item(2).other, 10);
}

TEST_F(ReceiptLines, UnknownItemIsAddedUnlessNotStocked) {
    start();
    // The type NO STOCK stops the item from being created. The receipt itself is still saved, and
    // no notice appears.
    receive("NEW", 4, 3.5, "NO STOCK");
    ASSERT_TRUE(save());
    EXPECT_EQ(count("raw"), 2u);
    EXPECT_TRUE(prompts.waits.empty());

    // The same receipt without that type adds the item in the same save as record 3. Its
    // quantities and costs come from the receipt: 4 on hand, none on order, and 3.5 in all three
    // cost fields.
    receive("NEW", 4, 3.5);
    ASSERT_TRUE(save());
    ASSERT_EQ(count("raw"), 3u);
    EXPECT_EQ(prompts.waits, std::vector<std::string>{"Item was added to Inventory"});
    EXPECT_EQ(text("raw", 3, "tagnum"), "NEW");
    EXPECT_EQ(text("raw", 3, "loc"), "M");
    EXPECT_EQ(number("raw", 3, "qtyhand"), 4);
    EXPECT_EQ(number("raw", 3, "rcvqty"), 4);
    EXPECT_EQ(number("raw", 3, "qtyord"), 0);
    for (const char* f : {"acost", "rtcost", "cost"}) EXPECT_EQ(number("raw", 3, f), 3.5) << f;
    EXPECT_EQ(text("raw", 3, "acode"), "Y");
    EXPECT_EQ(text("raw", 3, "anotheri"), "Y");
    EXPECT_EQ(text("raw", 3, "desc"), "NEW THING");

    // The item exists by now, so the edit posts only the difference of 2, and no second row is
    // added.
    rrcp->replace("rcvqty", num(6));  // now an item like any other
    ASSERT_TRUE(save());
    EXPECT_EQ(count("raw"), 3u);
    EXPECT_EQ(number("raw", 3, "qtyhand"), 6);
}

// The average weighs the stock from before the receipt at the old cost and the receipt at its own.
// On hand already includes the receipt, so 110 with 10 received means 100 before: (100 × 5 + 10 ×
// 7) / 110 = 5.1818, shown as 5.2, 5.18 or 5.182 by the decimals chosen.
TEST(CostFormula, AverageOrNewAtTheChosenDecimals) {
    using tb::rules::CostAnswer;
    const auto d = [](double v) { return Decimal::fromDouble(v, 3); };
    struct Case {
        CostAnswer answer;
        int decimals;
        double onHand, received, cost;
        std::optional<double> acost, rtcost;
    };
    // An average leaves rtcost alone, while New sets both costs. rtcost then has two decimals even
    // if acost has three, as 7.12 beside 7.124 shows. If on hand is zero or less even with the
    // receipt included, there is no result and both costs stay.
    const std::vector<Case> cases = {
        {CostAnswer::Average, 2, 110, 10, 7, 5.18, std::nullopt},
        {CostAnswer::Average, 3, 110, 10, 7, 5.182, std::nullopt},
        {CostAnswer::Average, 7, 110, 10, 7, 5.182, std::nullopt},  // any other: 3
        {CostAnswer::Average, 1, 110, 10, 7, 5.2, std::nullopt},
        {CostAnswer::New, 2, 110, 10, 7, 7.0, 7.0},
        {CostAnswer::New, 3, 110, 10, 7.1235, 7.124, 7.12},
        {CostAnswer::Average, 2, 10, 10, 7, 7.0, std::nullopt},  // no stock before: the cost
        {CostAnswer::Average, 2, 0, 10, 7, std::nullopt, std::nullopt},   // no stock at all
        {CostAnswer::Average, 2, -3, 10, 7, std::nullopt, std::nullopt},  // below zero
    };
    for (const Case& c : cases) {
        auto r = tb::rules::chooseCost({c.answer, c.decimals},
                                       {d(5), d(6), d(c.onHand), d(c.received), d(c.cost)});
        SCOPED_TRACE(std::to_string(c.decimals) + " decimals, on hand " + std::to_string(c.onHand));
        ASSERT_EQ(r.has_value(), c.acost.has_value());
        if (!r) continue;
        EXPECT_EQ(r->acost, d(*c.acost));
        // Only 1 and 2 are taken as given; any other number of decimals, such as 7, works as 3.
        EXPECT_EQ(r->acost.scale, c.decimals == 1 || c.decimals == 2 ? c.decimals : 3);
        EXPECT_EQ(r->rtcost.has_value(), c.rtcost.has_value());
        if (r->rtcost) {
            EXPECT_EQ(*r->rtcost, d(*c.rtcost));
        }
    }
}

// The question is asked before the save, only for a first posting at another cost; the
// answer is applied to the item as stored when the save runs.
TEST_F(ReceiptLines, CostQuestionAnsweredBeforeTheSave) {
    // Item A starts with 100 on hand, an acost of 5 and an rtcost of 5.5. The first receipt costs
    // 5 as well, so there is nothing to ask until its cost is changed to 7.
    start("100", "5");
    receive("A", 10, 5);
    EXPECT_FALSE(posting->costQuestion(*rrcp, rrcp->recno())) << "the same cost";
    rrcp->replace("cost", num(7));
    auto q = posting->costQuestion(*rrcp, rrcp->recno());
    ASSERT_TRUE(q);
    // The question counts the 10 of the unsaved receipt as if they were already in stock, 100 +
    // 10, though the item still stores 100.
    EXPECT_EQ(q->onHand, Decimal(110, 0));
    // The answer is filed under the record number of the buffered line and waits there for the
    // save, which works out (100 × 5 + 10 × 7) / 110 = 5.18. An average does not change rtcost, so
    // 5.5 remains.
    posting->answerCost(rrcp->recno(), {tb::rules::CostAnswer::Average, 2});
    ASSERT_TRUE(save());
    EXPECT_EQ(number("raw", 1, "acost"), 5.18);
    EXPECT_EQ(number("raw", 1, "rtcost"), 5.5);

    // The line is stored by now, so even a new cost of 9 raises no question and does not reach the
    // item.
    rrcp->replace("cost", num(9));
    EXPECT_FALSE(posting->costQuestion(*rrcp, rrcp->recno())) << "an edit is no new receipt";
    ASSERT_TRUE(save());
    EXPECT_EQ(number("raw", 1, "acost"), 5.18);

    receive("A", 10, 8);  // asked, not answered: the costs stay
    ASSERT_TRUE(posting->costQuestion(*rrcp, rrcp->recno()));
    ASSERT_TRUE(save());
    EXPECT_EQ(number("raw", 1, "acost"), 5.18);
    // The quantity is posted whether or not the question was answered: 100 and two receipts of 10
    // make 120.
    EXPECT_EQ(number("raw", 1, "qtyhand"), 120);
}

TEST_F(ReceiptLines, ReceiptWithoutItemNumberWritesNothing) {
    // This order line has a blank item number too. If a receipt without a number were matched by
    // it, the line would show 4 received; the last check expects 0.
    orders("", {{"20250101", "5"}});
    start();
    receive("", 4);
    // The whole save is refused, with one message made of the general prefix and the reason.
    // Neither the receipt nor an item is written.
    EXPECT_FALSE(save());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0],
              std::string(tb::data::kFailedToUpdate) + tb::rules::kReceiptNeedsItem);
    EXPECT_EQ(count("rrcp"), 0u);
    EXPECT_EQ(count("raw"), 2u) << "no item with a blank number";
    EXPECT_EQ(received(), std::vector<double>{0});
}

// With stock below zero a plain average would run away: -5 at 5 and 10 at 7 would give (-25 + 70)
// / 5 = 9, higher than either cost. So when nothing was in stock before the receipt, its own cost
// is taken.
TEST(AverageCost, NeverOutsideTheTwoCostsAndTheReceiptsWithoutStockBefore) {
    struct Case {
        double before, acost, received, cost, average;
    };
    // The last row shows the price falling: 10 at 7 and 10 at 5 average 6. The rows with -5 and -9
    // still have 5 and 1 on hand after the receipt, so a result is expected for them too.
    for (const Case& c : std::vector<Case>{{100, 5, 10, 7, 5.18},
                                           {0, 5, 10, 7, 7},
                                           {-5, 5, 10, 7, 7},
                                           {-9, 5, 10, 7, 7},
                                           {10, 7, 10, 5, 6}}) {
        auto d = [](double v) { return Decimal::fromDouble(v, 2); };
        // The question holds the stock after the receipt, so the received quantity is added to
        // before here. chooseCost subtracts it again to find what was there.
        tb::rules::CostQuestion q{d(c.acost), d(c.acost), d(c.before + c.received), d(c.received),
                                  d(c.cost)};
        auto got = tb::rules::chooseCost({tb::rules::CostAnswer::Average, 2}, q);
        ASSERT_TRUE(got) << c.before;
        EXPECT_EQ(got->acost, d(c.average)) << c.before;
        EXPECT_FALSE(got->rtcost) << c.before;
    }
}

}  // namespace
}  // namespace tbrules
