// The FIFO valuation: the drawing rule with its rounding and its negative receipts, and
// the values of the beginning quantity, the usage lines and the negative adjustments.
#include "book_fixture.h"
#include "fifo_oracle.h"
#include "invreports/raw_fifo.h"

using namespace booktest;
namespace inv = tb::invreports;

namespace {

// The period the valuations run over: January and February receipts lie before it, April ones
// after it.
const Date F = day(2025, 3, 1), L = day(2025, 3, 31);

struct Run {
    inv::LedgerRun ledger;
    std::string lineValues;  // "S value" / "A cost" of the consumptions, in the order added
};

// calcledg has to run first, because calcfifo values the lines it produced and writes the
// beginning value into the book's raw table. The drawer is a parameter so that the same book can
// be valued by the plain walk in fifo_oracle.h.
Run valued(Book& b, inv::Drawer drawer = &inv::draw) {
    Run r{inv::calcledg(*b.raw, b.book(), {F, L}), {}};
    inv::calcfifo(*b.raw, r.ledger, {}, drawer);
    for (const inv::LedgerLine& l : r.ledger.lines) {
        if (l.type == 'S') r.lineValues += "S " + trimmed(l.fifoval) + "; ";
        if (l.type == 'A') r.lineValues += "A " + trimmed(l.cost) + " " + trimmed(l.fifoval) + "; ";
    }
    return r;
}

// List order alone decides what is drawn first, so pairs are given newest first and the dates stay
// empty. The quantity is stored three times so that the amounts drawn down begin full.
inv::Layers layers(std::vector<std::pair<const char*, const char*>> qtyCost) {
    inv::Layers out;
    uint32_t recno = 0;
    for (auto [q, c] : qtyCost)
        out.list.push_back({Date{}, ++recno, num(q), num(c), num(q), num(q)});
    return out;
}

}  // namespace

TEST(Fifo, PartsAreRoundedHalfAwayFromZero) {
    // The exact products are 0.0004, 0.0005 and -0.0005: the first falls to 0, and the two halves
    // move away from it to 0.001 and -0.001.
    EXPECT_EQ(trimmed(inv::part(num("0.001"), num("0.400"))), "0.000");
    EXPECT_EQ(trimmed(inv::part(num("0.001"), num("0.500"))), "0.001");
    EXPECT_EQ(trimmed(inv::part(num("-0.001"), num("0.500"))), "-0.001");
    EXPECT_EQ(trimmed(inv::part(num("3"), num("1.333"))), "3.999");
    // Far beyond what the quantity and cost fields hold, without overflow.
    EXPECT_EQ(trimmed(inv::part(num("99999999.999"), num("9999999.999"))),
              "999999999890000.000");
}

TEST(Fifo, DrawingRule) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> layers;  // newest first
        std::vector<const char*> draws;
        std::string want;  // the values, each followed by a blank
    };
    // Draws within a case share their layers. With 4 at 1, -3 at 2 and 10 at 3, drawing 2 gives 2,
    // then the negative layer gives -6 and raises the need to 3, which the last layer covers for
    // 9: 5 in total. Drawing 5 then finds 2 at 1 and 3 at 3, which is 11.
    const Case cases[] = {
        {"newest first: 6 at 2 then 4 of 8 at 1.5", {{"6", "2"}, {"8", "1.5"}}, {"10"}, "18.000 "},
        {"a later draw goes on where the last stopped",
         {{"6", "2"}, {"8", "1.5"}},
         {"4", "4", "4", "4"},
         "8.000 7.000 6.000 3.000 "},
        {"nothing for 0 or less", {{"6", "2"}}, {"0", "-3", "1"}, "0.000 0.000 2.000 "},
        {"each part rounded before it is added", {{"0.001", "0.4"}, {"0.001", "0.4"}}, {"0.002"},
         "0.000 "},
        {"what no layer holds has no value", {{"2", "5"}}, {"3", "1"}, "10.000 0.000 "},
        {"a negative receipt gives its value up and raises what is wanted",
         {{"4", "1"}, {"-3", "2"}, {"10", "3"}},
         {"2", "5"},
         "5.000 11.000 "},
        {"a negative receipt met after the draw is covered still counts",
         {{"5", "1"}, {"-2", "4"}, {"6", "2"}},
         {"1", "6"},
         "-3.000 8.000 "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (inv::Drawer d : {inv::Drawer(&inv::draw), inv::Drawer(&fifotest::drawAsWritten)}) {
            // Drawing uses the layers up, so each drawer needs a fresh set.
            inv::Layers l = layers(k.layers);
            std::string got;
            for (const char* q : k.draws) got += trimmed(d(l, inv::Work::Left, num(q))) + " ";
            EXPECT_EQ(got, k.want);
        }
    }
}

TEST(Fifo, BeginningValueFromTheNewestReceiptsBeforeThePeriod) {
    Book b;
    // No line falls in or after the period, so the beginning quantity is the 10 on hand: 6 at 2
    // plus 4 at 1.5 is 18.
    const uint32_t a = b.item("A", "MAIN", "10");
    b.receipt("A", "MAIN", day(2025, 1, 5), "8", "1.5");
    b.receipt("A", "MAIN", day(2025, 2, 5), "6", "2");
    b.receipt("A", "NORTH", day(2025, 2, 6), "9", "7");  // another location: never drawn
    // Each part is 0.0004 and rounds to 0 before adding. Rounding only the sum, 0.0008, would give
    // 0.001.
    const uint32_t tiny = b.item("T", "MAIN", "0.002");
    b.receipt("T", "MAIN", day(2025, 1, 5), "0.001", "0.4");
    b.receipt("T", "MAIN", day(2025, 1, 6), "0.001", "0.4");
    const uint32_t none = b.item("N", "MAIN", "-5");
    b.receipt("N", "MAIN", day(2025, 1, 5), "3", "1");
    valued(b);
    EXPECT_EQ(trimmed(b.field(a, "fifoval")), "18.000");
    EXPECT_EQ(trimmed(b.field(tiny, "fifoval")), "0.000");
    EXPECT_EQ(trimmed(b.field(none, "fifoval")), "0.000");  // B <= 0
}

TEST(Fifo, UsageAndNegativeAdjustmentsTakeTheUsedUpParts) {
    struct Case {
        const char* name;
        std::function<void(Book&)> seed;
        // This must fit the seeded lines, since the quantities at both ends of the period follow
        // from it.
        const char* onHand;
        std::string want;
    };
    const Case cases[] = {
        {"a negative adjustment gets its FIFO unit cost and no value",
         [](Book& b) {
             // The 6 left at the end are reserved first, so the adjustment finds the other 4 at
             // 2.5, and its own cost of 9 is replaced.
             b.receipt("A", "MAIN", day(2025, 3, 5), "10", "2.5");
             b.adjustment("A", "MAIN", day(2025, 3, 10), "-4", "9");
         },
         "6", "A 2.500 0.000; "},
        {"one that finds no layer gets the cost 0",
         [](Book& b) { b.adjustment("A", "MAIN", day(2025, 3, 10), "-4", "9"); }, "6",
         "A 0.000 0.000; "},
        {"a positive adjustment keeps its cost and the end reserves more",
         [](Book& b) {
             // The end holds 10 - 4 + 3 = 9, which leaves only 1 of the receipt used up, so the
             // usage of 4 is worth 1 at 2.
             b.receipt("A", "MAIN", day(2025, 3, 5), "10", "2");
             b.usage("A", "MAIN", day(2025, 3, 8), "4");
             b.adjustment("A", "MAIN", day(2025, 3, 10), "3", "9");
         },
         "9", "S 2.000; A 9.000 0.000; "},
        {"a receipt after To forms no layer",
         [](Book& b) {
             // Taking the April receipt back from the 8 on hand leaves 3 at the end of the period.
             // Reserving those from the 5 leaves 2 at 1 for the usage.
             b.receipt("A", "MAIN", day(2025, 2, 5), "5", "1");
             b.usage("A", "MAIN", day(2025, 3, 8), "2");
             b.receipt("A", "MAIN", day(2025, 4, 5), "5", "9");
         },
         "8", "S 2.000; "},
        {"an ending quantity of 0 or less reserves nothing",
         [](Book& b) {
             // With nothing reserved, the usage of 5 takes 4 at 3 and then 1 at 1, which is 13.
             b.receipt("A", "MAIN", day(2025, 1, 5), "4", "1");
             b.receipt("A", "MAIN", day(2025, 3, 5), "4", "3");
             b.usage("A", "MAIN", day(2025, 3, 20), "5");
         },
         "-1", "S 13.000; "},
        {"the last usage takes the newest used-up receipts",
         [](Book& b) {
             // The end reserves the 2 at 3. Usage is valued from the last line back, so the one on
             // the 12th takes the 2 at 2, and the earlier one is left with the 2 at 1.
             b.receipt("A", "MAIN", day(2025, 3, 2), "2", "1");
             b.receipt("A", "MAIN", day(2025, 3, 3), "2", "2");
             b.receipt("A", "MAIN", day(2025, 3, 4), "2", "3");
             b.usage("A", "MAIN", day(2025, 3, 10), "2");
             b.usage("A", "MAIN", day(2025, 3, 12), "2");
         },
         "2", "S 2.000; S 4.000; "},
        {"a usage line larger than what is left is valued for what it found",
         [](Book& b) {
             // Only 2 of the 5 find a layer, so the value is 2 and the shortfall adds nothing.
             b.receipt("A", "MAIN", day(2025, 3, 2), "2", "1");
             b.usage("A", "MAIN", day(2025, 3, 10), "5");
             b.usage("A", "MAIN", day(2025, 3, 11), "0");
         },
         "-3", "S 2.000; S 0.000; "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Book b;
        b.item("A", "MAIN", k.onHand);
        k.seed(b);
        EXPECT_EQ(valued(b).lineValues, k.want);
        // A run writes its results into the book's tables, so the second drawer gets a newly
        // seeded book and cannot pass on figures left by the first.
        Book again;
        again.item("A", "MAIN", k.onHand);
        k.seed(again);
        EXPECT_EQ(valued(again, &fifotest::drawAsWritten).lineValues, k.want);
    }
}
