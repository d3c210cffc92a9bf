// The period totals of the inventory master report: the period walk of each table, the
// quantities at the end of the period, the last usage line and the P.O. look-up.
#include "book_fixture.h"
#include "invreports/raw_period.h"

using namespace booktest;
namespace inv = tb::invreports;

namespace {

const Date F = day(2025, 3, 1), L = day(2025, 3, 31);

// The totals as trimmed text with three decimals, so a wrong scale fails as well as a wrong value.
// recalcOne fills the members by position, so their order must match its list.
struct Totals {
    std::string rcv, sell, adj, ord, hand, last;
};

// recalct writes its totals into the book's item table, and the same row is then read back.
Totals recalcOne(Book& b, uint32_t item, inv::Period p = {F, L}) {
    inv::recalct(*b.raw, b.book(), p);
    return {trimmed(b.field(item, "rcvqty")),  trimmed(b.field(item, "sellqty")),
            trimmed(b.field(item, "adjqty")),  trimmed(b.field(item, "qtyord")),
            trimmed(b.field(item, "qtyhand")), trimmed(b.field(item, "lastqty"))};
}

}  // namespace

// The walk starts from the stored quantities and works back to the end of the period: what is
// dated after To is undone, and what lies inside only adds to its total.
TEST(PeriodWalk, WhichTransactionsCountInThePeriodAndAfterIt) {
    struct Case {
        const char* name;
        std::function<void(Book&)> seed;
        inv::Period period;
        Totals want;  // on hand stored as 100, on order as 50
    };
    const inv::Period P{F, L};
    const Case cases[] = {
        {"nothing: zero totals, stored quantities", [](Book&) {}, P,
         {"0.000", "0.000", "0.000", "50.000", "100.000", "0.000"}},
        {"a receipt on From is in the period",
         [](Book& b) { b.receipt("A", "MAIN", F, "5"); }, P,
         {"5.000", "0.000", "0.000", "50.000", "100.000", "0.000"}},
        {"a receipt the day before From counts nowhere",
         [](Book& b) { b.receipt("A", "MAIN", day(2025, 2, 28), "5"); }, P,
         {"0.000", "0.000", "0.000", "50.000", "100.000", "0.000"}},
        {"a receipt on To is in; one the day after is on order and not on hand",
         [](Book& b) {
             // The 5 received on L only adds to the receipts. The 7 of April 1 had not arrived by
             // To, so on hand is 100 - 7 = 93 and on order 50 + 7 = 57.
             b.receipt("A", "MAIN", L, "5");
             b.receipt("A", "MAIN", day(2025, 4, 1), "7");
         },
         P, {"5.000", "0.000", "0.000", "57.000", "93.000", "0.000"}},
        {"usage after the period raises on hand; adjustments after lower it",
         [](Book& b) {
             // On hand on March 31 is 100 + 3 - 4 = 99: the April usage is put back and the May
             // adjustment taken out. The March lines leave it alone.
             b.usage("A", "MAIN", day(2025, 3, 10), "2");
             b.usage("A", "MAIN", day(2025, 4, 2), "3");
             b.adjustment("A", "MAIN", day(2025, 3, 11), "-1");
             b.adjustment("A", "MAIN", day(2025, 5, 1), "4");
         },
         P, {"0.000", "2.000", "-1.000", "50.000", "99.000", "2.000"}},
        {"another location changes nothing",
         [](Book& b) {
             b.receipt("A", "NORTH", F, "5");
             b.usage("A", "NORTH", day(2025, 4, 2), "3");
             b.order("A", "NORTH", day(2025, 4, 2), "3");
         },
         P, {"0.000", "0.000", "0.000", "50.000", "100.000", "0.000"}},
        {"From empty: undated lines count in the period",
         [](Book& b) {
             // With no From date, lines without a date join the totals, 4 received and 1 used.
             // They do not count as after To, so on hand stays at 100.
             b.receipt("A", "MAIN", Date{}, "4");
             b.usage("A", "MAIN", Date{}, "1");
         },
         inv::Period{Date{}, L}, {"4.000", "1.000", "0.000", "50.000", "100.000", "1.000"}},
        {"From set: undated lines count nowhere",
         [](Book& b) { b.receipt("A", "MAIN", Date{}, "4"); }, P,
         {"0.000", "0.000", "0.000", "50.000", "100.000", "0.000"}},
        {"an order line on To stays on order; one on To + 1 is taken off, also behind one on To",
         [](Book& b) {
             // Of the three only the 6 dated after To comes off, 50 - 6 = 44. The walk must not
             // stop at the line on To, nor take off the January order entered last.
             b.order("A", "MAIN", L, "8");
             b.order("A", "MAIN", day(2025, 4, 1), "6");
             b.order("A", "MAIN", day(2025, 1, 1), "9");
         },
         P, {"0.000", "0.000", "0.000", "44.000", "100.000", "0.000"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Book b;
        const uint32_t item = b.item("A", "MAIN", "100", {{"qtyord", n("50")}});
        b.item("B", "MAIN", "1");
        k.seed(b);
        const Totals got = recalcOne(b, item, k.period);
        EXPECT_EQ(got.rcv, k.want.rcv);
        EXPECT_EQ(got.sell, k.want.sell);
        EXPECT_EQ(got.adj, k.want.adj);
        EXPECT_EQ(got.ord, k.want.ord);
        EXPECT_EQ(got.hand, k.want.hand);
        EXPECT_EQ(got.last, k.want.last);
    }
}

TEST(PeriodWalk, LastQuantityIsTheLineEnteredLastOnTheLastDate) {
    Book b;
    const uint32_t item = b.item("A", "MAIN", "10");
    b.usage("A", "MAIN", day(2025, 3, 20), "3");
    b.usage("A", "MAIN", day(2025, 3, 5), "9");
    b.usage("A", "MAIN", day(2025, 3, 20), "4");  // entered after the 3 of the same day
    b.usage("A", "MAIN", day(2025, 4, 20), "6");  // after the period
    b.usage("A", "NORTH", day(2025, 3, 25), "8");
    // Usage in the period is 3 + 9 + 4 = 16, and on hand is 10 + 6 = 16 with the April usage put
    // back. The NORTH usage of March 25 is later than March 20 but belongs to another location, so
    // it does not become the last quantity.
    inv::recalct(*b.raw, b.book(), {F, L});
    EXPECT_EQ(trimmed(b.field(item, "lastqty")), "4.000");
    EXPECT_EQ(trimmed(b.field(item, "sellqty")), "16.000");
    EXPECT_EQ(trimmed(b.field(item, "qtyhand")), "16.000");
}

TEST(PeriodWalk, AFromDateAfterTheToDateIsNotUsable) {
    EXPECT_TRUE(inv::periodUsable({F, L}));
    EXPECT_TRUE(inv::periodUsable({L, L}));
    EXPECT_TRUE(inv::periodUsable({Date{}, L}));
    EXPECT_FALSE(inv::periodUsable({L, F}));
}

// Both numbers are padded on the left, and the escaped backslash is a single character in the
// text.
TEST(PeriodWalk, ProcessingText) {
    EXPECT_EQ(inv::Processing::text(3, 120), "Processing     3\\  120");
}

TEST(Getpono, FirstReceiptOfTheLastReceivedDateOfAnyLocation) {
    struct Case {
        const char* name;
        std::function<void(Book&)> seed;
        Date last;  // the item's rcvdate
        std::string want;
    };
    const Date D = day(2025, 3, 9);
    const Case cases[] = {
        {"first of the date, any location",
         [&](Book& b) {
             b.receipt("A", "NORTH", D, "1", "1", {{"pono", t("PO-N")}});
             b.receipt("A", "MAIN", D, "1", "1", {{"pono", t("PO-M")}});
         },
         D, "PO-N"},
        {"a blank pono on the first receipt gives blanks",
         [&](Book& b) {
             // The first receipt of the date decides even when its number is blank; PO-2 behind it
             // is not taken instead.
             b.receipt("A", "MAIN", D, "1");
             b.receipt("A", "MAIN", D, "1", "1", {{"pono", t("PO-2")}});
         },
         D, ""},
        {"another date gives blanks",
         [&](Book& b) { b.receipt("A", "MAIN", day(2025, 3, 8), "1", "1", {{"pono", t("PO")}}); },
         D, ""},
        {"no last-received date, no P.O. even for undated receipts",
         [&](Book& b) { b.receipt("A", "MAIN", Date{}, "1", "1", {{"pono", t("PO")}}); }, Date{},
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Book b;
        // The old note shows that getpono overwrites the comments: where it finds no number the
        // field ends blank, not unchanged.
        const uint32_t item =
            b.item("A", "MAIN", "1", {{"rcvdate", dt(k.last)}, {"comments", t("OLD NOTE")}});
        k.seed(b);
        inv::getpono(*b.raw, b.book().receipts);
        EXPECT_EQ(tb::data::trimRight(b.text(item, "comments")), k.want);
    }
}
