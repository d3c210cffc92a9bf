// The inventory ledger: beginning and ending quantities, the lines of each kind, the
// placeholder line, the date-sorted table and the receipts' first working quantity; and
// over random fixtures, B + R - U + A = E for every item with the FIFO value of the
// layered draw equal to the walk as written.
#include <random>
#include <sstream>

#include "book_fixture.h"
#include "fifo_oracle.h"
#include "invreports/raw_fifo.h"
#include "invreports/raw_ledger.h"

using namespace booktest;
namespace inv = tb::invreports;

namespace {

const Date F = day(2025, 3, 1), L = day(2025, 3, 31);

std::vector<tb::xbase::FieldDef> rtransFields() {
    const tb::frame::TableDef* def = tb::frame::findTable("rtrans");
    EXPECT_NE(def, nullptr);
    return def ? def->fields : std::vector<tb::xbase::FieldDef>{};
}

// "type date qty" of every line of the sorted ledger table of one item.
std::string linesOf(tb::data::MemoryStore& t, const std::string& tag) {
    std::string out;
    for (uint32_t r = 1; r <= t.count(); ++r) {
        const tb::data::StoredRow row = t.read(r);
        if (tb::data::trimRight(t.value(row, t.fieldIndex("tagnum")).asText()) != tag) continue;
        const Date d = t.value(row, t.fieldIndex("rcvdate")).asDate();
        out += t.value(row, t.fieldIndex("type")).asText() + " " + (d.empty() ? "-" : d.dtos()) +
               " " + trimmed(t.value(row, t.fieldIndex("rcvqty")).asDecimal()) + "; ";
    }
    return out;
}

}  // namespace

TEST(Ledger, BeginningAndEndingQuantitiesAndTheLinesOfThePeriod) {
    Book b;
    const uint32_t a = b.item("A", "MAIN", "20",
                              {{"rcvdate", dt(day(2025, 4, 2))},
                               {"desc", t("STOP SIGN")},
                               {"supname", t("ACME")},
                               {"catagory", t("SGN")},
                               {"loc2", t("BIN 4")},
                               {"type", t("SIGN")},
                               {"units", t("EA")}});
    const uint32_t quiet = b.item("Q", "MAIN", "7");  // no transaction at all
    const uint32_t later = b.item("Z", "MAIN", "9");  // only after the period
    b.receipt("A", "MAIN", day(2025, 2, 28), "10", "2");  // the beginning quantity's
    b.receipt("A", "MAIN", F, "6", "3", {{"comments", t("ON FROM")}});
    b.receipt("A", "MAIN", day(2025, 4, 2), "5", "4");  // after
    b.usage("A", "MAIN", day(2025, 3, 15), "4",
            {{"project", t("WO-1")}, {"code", t("ACCT")}, {"chg_dir", t("Y")}});
    b.usage("A", "NORTH", day(2025, 3, 15), "3");  // another location
    b.adjustment("A", "MAIN", day(2025, 3, 20), "-1", "2");
    b.receipt("Z", "MAIN", day(2025, 5, 1), "2");

    inv::LedgerRun run = inv::calcledg(*b.raw, b.book(), {F, L});
    // E = 20 - 5 = 15, B = 15 - 6 + 4 + 1 = 14.
    EXPECT_EQ(trimmed(b.field(a, "lastqty")), "15.000");
    EXPECT_EQ(trimmed(b.field(a, "qtyhand")), "14.000");
    EXPECT_EQ(trimmed(b.field(a, "rcvqty")), "6.000");
    EXPECT_EQ(trimmed(b.field(a, "sellqty")), "4.000");
    EXPECT_EQ(trimmed(b.field(a, "adjqty")), "-1.000");
    EXPECT_EQ(trimmed(b.field(quiet, "qtyhand")), "7.000");
    EXPECT_EQ(trimmed(b.field(quiet, "lastqty")), "7.000");
    EXPECT_EQ(trimmed(b.field(later, "qtyhand")), "7.000");
    EXPECT_EQ(trimmed(b.field(later, "lastqty")), "7.000");

    auto table = inv::ledgerTable(run.lines, rtransFields());
    // The placeholder keeps the item's last-received date, after the period, and sorts by it.
    EXPECT_EQ(linesOf(*table, "A"),
              "R 20250301 6.000; S 20250315 4.000; A 20250320 -1.000; R 20250402 0.000; ");
    EXPECT_EQ(linesOf(*table, "Q"), "R - 0.000; ");
    EXPECT_EQ(linesOf(*table, "Z"), "R - 0.000; ");

    auto fieldsOf = [&](char type) {
        for (uint32_t r = 1; r <= table->count(); ++r) {
            const tb::data::StoredRow row = table->read(r);
            auto v = [&](const char* f) {
                return tb::data::trimRight(table->value(row, table->fieldIndex(f)).asText());
            };
            if (v("tagnum") == "A" && v("type")[0] == type && v("project") != "")
                return v("project") + "|" + v("comments") + "|" + v("code") + "|" + v("desc") +
                       "|" + v("supname") + "|" + v("catagory") + "|" + v("loc2") + "|" +
                       v("pono") + "|" + v("chg_dir");
        }
        return std::string("none");
    };
    EXPECT_EQ(fieldsOf('R'), "Receipt|ON FROM|||||||");
    EXPECT_EQ(fieldsOf('S'), "WO-1||ACCT|STOP SIGN|ACME|SGN|BIN 4|SIGN|Y");
    EXPECT_EQ(fieldsOf('A'), "Adjustment||||||||");

    // Only what was received before From is left for the beginning quantity; a receipt
    // after To is no layer at all.
    const inv::Layers& layers = run.layers.at(inv::layerKey("A", "MAIN"));
    ASSERT_EQ(layers.list.size(), 2u);
    EXPECT_EQ(layers.list[0].date, F);
    EXPECT_EQ(trimmed(layers.list[0].left), "0.000");
    EXPECT_EQ(trimmed(layers.list[1].left), "10.000");
}

TEST(Ledger, LocationOrderKeyPutsTheLocationFirst) {
    EXPECT_EQ(inv::lineKey("A", "MAIN", false), "A                 MAIN      ");
    EXPECT_EQ(inv::lineKey("A", "MAIN", true), "MAIN      A                 ");
}

namespace {

// Runs the ledger and the FIFO valuation with the given draw; returns the work table's
// B, E and beginning values, and the usage values and adjustment costs of the lines.
struct Result {
    std::vector<std::string> items;
    std::vector<std::string> lines;
};

Result runFifo(Book& b, const inv::Period& p, inv::Drawer drawer) {
    auto work = std::make_shared<tb::data::MemoryStore>("w", b.raw->fields());
    for (uint32_t r = 1; r <= b.raw->count(); ++r) work->append(b.raw->read(r).values);
    inv::LedgerRun run = inv::calcledg(*work, b.book(), p);
    inv::calcfifo(*work, run, {}, drawer);
    Result out;
    for (uint32_t r = 1; r <= work->count(); ++r) {
        const tb::data::StoredRow row = work->read(r);
        auto num = [&](const char* f) {
            return trimmed(work->value(row, work->fieldIndex(f)).asDecimal());
        };
        out.items.push_back(num("qtyhand") + " " + num("lastqty") + " " + num("fifoval") + " " +
                            num("rcvqty") + " " + num("sellqty") + " " + num("adjqty"));
    }
    for (const inv::LedgerLine& l : run.lines)
        out.lines.push_back(std::string(1, l.type) + " " + trimmed(l.fifoval) + " " +
                            trimmed(l.cost));
    return out;
}

}  // namespace

TEST(Ledger, RandomFixturesBalanceAndTheLayeredDrawEqualsTheWalk) {
    std::mt19937 rng(20261228);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto qty = [&](int lo, int hi) {
        // Quantities with up to 3 decimals, some negative.
        const int units = pick(lo * 1000, hi * 1000);
        return Decimal{units, 3}.format(12, 3);
    };
    const char* locs[] = {"MAIN", "NORTH", ""};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("fixture " + std::to_string(round));
        Book b;
        const int items = pick(1, 4);
        for (int i = 0; i < items; ++i)
            b.item("I" + std::to_string(i), locs[pick(0, 1)], qty(-5, 15).c_str());
        auto date = [&] {
            return pick(0, 12) == 0 ? Date{} : day(2025, pick(1, 6), pick(1, 28));
        };
        const int lines = pick(0, 60);
        for (int k = 0; k < lines; ++k) {
            const std::string tag = "I" + std::to_string(pick(0, items));
            const char* loc = locs[pick(0, 6) / 3];
            switch (pick(0, 3)) {
                case 0:
                    b.receipt(tag, loc, date(), qty(-4, 12).c_str(), qty(0, 9).c_str());
                    break;
                case 1: b.usage(tag, loc, date(), qty(-1, 8).c_str()); break;
                case 2: b.adjustment(tag, loc, date(), qty(-6, 6).c_str(), qty(0, 9).c_str()); break;
                default: b.order(tag, loc, date(), qty(0, 10).c_str()); break;
            }
        }
        const Date from = pick(0, 4) == 0 ? Date{} : day(2025, pick(1, 3), pick(1, 28));
        const Date to = day(2025, pick(3, 6), pick(1, 28));
        const inv::Period p{std::min(from, to), to};

        const Result fast = runFifo(b, p, &inv::draw);
        const Result walk = runFifo(b, p, &fifotest::drawAsWritten);
        EXPECT_EQ(fast.items, walk.items);
        EXPECT_EQ(fast.lines, walk.lines);
        for (const std::string& row : fast.items) {
            std::istringstream in(row);
            std::string bq, eq, val, r, u, a;
            in >> bq >> eq >> val >> r >> u >> a;
            EXPECT_EQ(num(bq.c_str()) + num(r.c_str()) - num(u.c_str()) + num(a.c_str()),
                      num(eq.c_str()))
                << row;
        }
    }
}
