// On hand from the stock lines: receipts less usage plus adjustments per item and
// location, deleted lines left out, an item without lines at 0, a held item left alone.
#include "rules/on_hand.h"

#include <gtest/gtest.h>

#include "xbase/value.h"

namespace {

using tb::data::Decimal;
using tb::data::MemoryStore;
using tb::data::Value;

std::shared_ptr<MemoryStore> lines(const char* name) {
    return std::make_shared<MemoryStore>(
        name, std::vector<tb::data::FieldDef>{tb::xbase::field("TAGNUM", 'C', 18),
                                              tb::xbase::field("LOC", 'C', 10),
                                              tb::xbase::field("RCVQTY", 'N', 12, 3)});
}

void line(MemoryStore& s, const char* tag, const char* loc, int64_t qty, bool deleted = false) {
    s.append({Value::text(tag), Value::text(loc), Value::number(Decimal{qty * 1000, 3})}, deleted);
}

TEST(OnHand, ReceiptsLessUsagePlusAdjustmentsPerItemAndLocation) {
    auto receipts = lines("rrcp"), usage = lines("rsal"), adjustments = lines("radj");
    line(*receipts, "POST", "MAIN", 10);
    line(*receipts, "POST", "MAIN", 5);
    line(*receipts, "POST", "NORTH", 8);
    line(*receipts, "POST", "MAIN", 100, true);  // deleted: counts nowhere
    line(*usage, "POST", "MAIN", 3);
    line(*adjustments, "POST", "MAIN", -2);
    line(*usage, "SIGN", "MAIN", 1);  // used without a receipt

    auto items = std::make_shared<MemoryStore>(
        "raw", std::vector<tb::data::FieldDef>{tb::xbase::field("TAGNUM", 'C', 18),
                                               tb::xbase::field("LOC", 'C', 10),
                                               tb::xbase::field("QTYHAND", 'N', 12, 3)});
    for (const char* loc : {"MAIN", "NORTH", "SOUTH"})
        items->append({Value::text("POST"), Value::text(loc), Value::number(Decimal{99000, 3})});
    items->append({Value::text("SIGN"), Value::text("MAIN"), Value::number(Decimal{99000, 3})});
    items->append({Value::text("BOLT"), Value::text("MAIN"), Value::number(Decimal{99000, 3})});
    items->holdForeignLock(5, true);  // another station holds BOLT

    EXPECT_FALSE(
        tb::rules::setOnHand(*items, tb::rules::onHandFromLines(*receipts, *usage, *adjustments)));
    struct Case {
        uint32_t recno;
        int64_t onHand;
    } cases[] = {
        {1, 10}, {2, 8}, {3, 0},  // POST at MAIN, NORTH, and SOUTH without lines
        {4, -1},                  // SIGN: used, never received
        {5, 99},                  // BOLT: held, left as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recno);
        EXPECT_EQ(items->value(items->read(c.recno), 2).asDecimal(), (Decimal{c.onHand * 1000, 3}));
    }
}

}  // namespace
