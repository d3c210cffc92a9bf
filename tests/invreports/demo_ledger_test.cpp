// The demo installation is a stock ledger: over every ledger report type, each of its
// items begins at 0 and its receipts less its usage plus its adjustments are what it has
// on hand; the FIFO types value every usage line from the receipts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "data/session.h"
#include "data/variables.h"
#include "invreports/selraw_select.h"
#include "support/demo.h"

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

}  // namespace
