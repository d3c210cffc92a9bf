// The demo installation is a stock ledger: over every ledger report type, each of its
// items begins at 0 and its receipts less its usage plus its adjustments are what it has
// on hand; the FIFO types value every usage line from the receipts. Every stock field it
// stores is what its lines leave, and a recalculated run reads the same figures.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "data/session.h"
#include "data/variables.h"
#include "invreports/selraw_select.h"
#include "support/demo.h"

namespace tb::xbase {
// Quantities in failures as the figures they are.
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString(); }
}  // namespace tb::xbase

namespace inv = tb::invreports;
namespace fs = std::filesystem;
using tb::data::Decimal;

namespace {

TEST(DemoLedger, EveryLedgerTypeOfTheDemoStartsAtNothingAndBalances) {
    const fs::path root = tbtest::freshDemo("tb_demo_ledger_");
    const fs::path data = root / "DATA";

    // What the demo's items have on hand.
    std::map<std::string, Decimal> onHand;
    {
        tb::data::Session s("raw");
        s.open("raw", data / "raw.dbf").scan([&](tb::data::Cursor& c) {
            onHand[c.text("tagnum") + c.text("loc")] = c.number("qtyhand");
            return true;
        });
    }
    ASSERT_EQ(onHand.size(), 4u);
    for (const auto& [item, q] : onHand) EXPECT_GT(q, Decimal{}) << item << " has stock to show";

    const char* types[] = {inv::rawtype::kLedgerPosted,  inv::rawtype::kLedgerFifo,
                           inv::rawtype::kLedgerSummary, inv::rawtype::kLocationSummary,
                           inv::rawtype::kFifoDetail,    inv::rawtype::kFifoSummary};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(inv::isLedgerType(type));
        tb::data::Session own("ledger");
        for (const char* t : {"raw", "rrcp", "rsal", "radj", "rord", "rtrans"})
            own.open(t, data / (std::string(t) + ".dbf"));
        tb::data::Variables v;
        v.setText("whatform1", type);
        v.setText("mdirect1", "ALL");
        v.setDate("btdate", {});
        v.setDate("etdate", tb::xbase::Date::fromYmd(2099, 12, 31));
        std::string refused;
        auto run = inv::prepareSelraw(own, v, {}, &refused);
        ASSERT_TRUE(run) << refused;
        tb::data::Cursor& w = own.open("workfile", run->work);
        int items = 0;
        for (bool more = w.goTop(); more; more = w.skip(1), ++items) {
            const std::string item = w.text("tagnum") + w.text("loc");
            SCOPED_TRACE(item);
            const Decimal b = w.number("qtyhand"), r = w.number("rcvqty"), u = w.number("sellqty"),
                          a = w.number("adjqty"), e = w.number("lastqty");
            EXPECT_EQ(b, Decimal{}) << "begins at " << b.format(12, 3);
            EXPECT_EQ(e, onHand.at(item));
            EXPECT_EQ(b + r - u + a, e);
            if (inv::isFifoType(type)) {
                EXPECT_EQ(w.number("fifoval"), Decimal{});
            }
        }
        EXPECT_EQ(items, 4);
        // Each usage line drawn from receipts before it: a FIFO value above 0.
        ASSERT_TRUE(run->ledger);
        tb::data::Cursor& l = own.open("rtranst", run->ledger);
        int used = 0;
        for (bool more = l.goTop(); more; more = l.skip(1)) {
            if (tb::data::trim(l.text("type")) != "S") continue;
            ++used;
            if (inv::isFifoType(type)) {
                EXPECT_GT(l.number("fifoval"), Decimal{}) << l.text("tagnum");
            }
        }
        EXPECT_EQ(used, 2);
    }
    fs::remove_all(root);
}

// Each item's stock fields as its demo lines give them: orders, receipts, adjustments and
// usage posted one by one in date order.
TEST(DemoLedger, EveryStockFieldOfTheDemoFollowsFromItsLines) {
    const fs::path root = tbtest::freshDemo("tb_demo_stock_");
    const fs::path data = root / "DATA";
    auto n = [](const char* s) {
        Decimal d;
        EXPECT_TRUE(Decimal::parse(s, d)) << s;
        return d;
    };
    struct Want {
        const char* item;
        const char* onHand;
        const char* lastReceived;
        const char* received;  // all receipts: what a recalculated run totals
        const char* receivedOn;
        const char* used;
        const char* usedOn;
        const char* lastUsed;
        const char* adjusted;
        const char* adjustedOn;
        const char* onOrder;
        const char* orderedOn;
        const char* firstCost;
        const char* pono;  // of the last receipt
    } wants[] = {
        {"R1-1 30   MAIN", "12", "6", "16", "20250312", "0", "", "0", "-4", "20250415", "0", "",
         "37.5", "PO-2503"},
        {"POST-U-10 MAIN", "40", "5", "43", "20250605", "1", "20250610", "1", "-2", "20250602",
         "15", "20250601", "21.75", "PO-2506"},
        {"POST-U-10 NORTH", "8", "8", "8", "20240916", "0", "", "0", "0", "", "0", "", "21.75",
         "PO-2409"},
        {"R2-1 24   MAIN", "5", "6", "6", "20250114", "1", "20250611", "1", "0", "", "0", "",
         "31.25", "PO-2501"},
    };
    auto key = [](const tb::data::Cursor& c) {
        std::string t = tb::data::trimRight(c.text("tagnum"));
        return t + std::string(t.size() < 10 ? 10 - t.size() : 1, ' ') +
               tb::data::trimRight(c.text("loc"));
    };
    auto day = [](const tb::data::Cursor& c, const char* f) {
        return tb::data::trimRight(c.date(f).dtos());
    };
    std::map<std::string, const Want*> byItem;
    for (const Want& w : wants) byItem[w.item] = &w;

    tb::data::Session own("stock");
    for (const char* t : {"raw", "rrcp", "rsal", "radj", "rord", "rtrans"})
        own.open(t, data / (std::string(t) + ".dbf"));
    int items = 0;
    own.cursor("raw").scan([&](tb::data::Cursor& c) {
        const std::string item = key(c);
        SCOPED_TRACE(item);
        ++items;
        EXPECT_TRUE(byItem.count(item));
        if (!byItem.count(item)) return true;
        const Want& w = *byItem.at(item);
        EXPECT_EQ(c.number("qtyhand"), n(w.onHand));
        EXPECT_EQ(c.number("rcvqty"), n(w.lastReceived));
        EXPECT_EQ(day(c, "rcvdate"), w.receivedOn);
        EXPECT_EQ(c.number("sellqty"), n(w.used));
        EXPECT_EQ(day(c, "selldate"), w.usedOn);
        EXPECT_EQ(c.number("lastqty"), n(w.lastUsed));
        EXPECT_EQ(c.number("adjqty"), n(w.adjusted));
        EXPECT_EQ(day(c, "adjdate"), w.adjustedOn);
        EXPECT_EQ(c.number("qtyord"), n(w.onOrder));
        EXPECT_EQ(day(c, "orddate"), w.orderedOn);
        EXPECT_EQ(c.number("cost"), n(w.firstCost));
        EXPECT_EQ(tb::data::trim(c.text("acode")), "Y");
        return true;
    });
    EXPECT_EQ(items, 4);

    // The Condensed Format recalculated over every date reads what is stored, with the
    // P.O. number of each item's last receipt; up to the day before the last receipt of
    // POST-U-10 at MAIN, that receipt is still on order and not yet on hand.
    struct Run {
        const char* to;
        const char* item;
        const char* onHand;
        const char* onOrder;
    } runs[] = {{"20991231", nullptr, nullptr, nullptr},
                {"20250604", "POST-U-10 MAIN", "36", "20"}};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.to);
        tb::data::Variables v;
        v.setText("whatform1", inv::rawtype::kCondensed);
        v.setText("recalc1", "Yes");
        v.setText("mpoopt1", "Yes");
        v.setDate("btdate", {});
        v.setDate("etdate", tb::xbase::Date::parseDtos(r.to));
        std::string refused;
        auto run = inv::prepareSelraw(own, v, {}, &refused);
        ASSERT_TRUE(run) << refused;
        tb::data::Cursor& w = own.open("workfile", run->work);
        int rows = 0;
        for (bool more = w.goTop(); more; more = w.skip(1), ++rows) {
            const std::string item = key(w);
            SCOPED_TRACE(item);
            ASSERT_TRUE(byItem.count(item));
            const Want& want = *byItem.at(item);
            EXPECT_EQ(tb::data::trim(w.text("comments")), want.pono);
            if (r.item && item == r.item) {
                EXPECT_EQ(w.number("qtyhand"), n(r.onHand));
                EXPECT_EQ(w.number("qtyord"), n(r.onOrder));
                continue;
            }
            if (r.item) continue;
            EXPECT_EQ(w.number("qtyhand"), n(want.onHand));
            EXPECT_EQ(w.number("qtyord"), n(want.onOrder));
            EXPECT_EQ(w.number("rcvqty"), n(want.received));
            EXPECT_EQ(w.number("sellqty"), n(want.used));
            EXPECT_EQ(w.number("lastqty"), n(want.lastUsed));
            EXPECT_EQ(w.number("adjqty"), n(want.adjusted));
        }
        EXPECT_EQ(rows, 4);
        own.close("workfile");
    }
    fs::remove_all(root);
}

}  // namespace
