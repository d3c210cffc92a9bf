// On hand from the stock lines: receipts less usage plus adjustments per item and
// location, deleted lines left out, an item without lines at 0, a held item left alone.
// Every stock field from the lines posted in date order.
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

// The lines of one item posted from nothing in date order, whatever their record order:
// an order placed and received on one day, a receipt before the order, a later usage line
// entered first, and a deleted line that counts nowhere.
TEST(OnHand, EveryStockFieldFromTheLinesInDateOrder) {
    using tb::xbase::field;
    auto table = [](const char* name, std::vector<tb::data::FieldDef> extra = {}) {
        std::vector<tb::data::FieldDef> f{field("TAGNUM", 'C', 18), field("LOC", 'C', 10),
                                          field("RCVDATE", 'D', 8), field("RCVQTY", 'N', 12, 3),
                                          field("COST", 'N', 11, 3)};
        f.insert(f.end(), extra.begin(), extra.end());
        return std::make_shared<MemoryStore>(name, f);
    };
    auto add = [](MemoryStore& s, const char* ymd, int64_t qty, bool deleted = false) {
        s.append(
            {Value::text("POST"), Value::text("MAIN"), Value::date(tb::xbase::Date::parseDtos(ymd)),
             Value::number(Decimal{qty * 1000, 3}), Value::number(Decimal{2175, 2})},
            deleted);
    };
    auto receipts = table("rrcp"), usage = table("rsal"), adjustments = table("radj"),
         orders = table("rord");
    add(*receipts, "20250605", 5);
    add(*receipts, "20240916", 38);  // before the order: takes nothing off it
    add(*receipts, "20250601", 4);   // the day of the order: after it
    add(*receipts, "20250701", 99, true);
    add(*usage, "20250610", 3);
    add(*usage, "20250602", 1);
    add(*adjustments, "20250603", -2);
    add(*orders, "20250601", 20);

    auto items = std::make_shared<MemoryStore>(
        "raw",
        std::vector<tb::data::FieldDef>{
            field("TAGNUM", 'C', 18), field("LOC", 'C', 10), field("QTYHAND", 'N', 12, 3),
            field("RCVQTY", 'N', 12, 3), field("RCVDATE", 'D', 8), field("SELLQTY", 'N', 12, 3),
            field("SELLDATE", 'D', 8), field("LASTQTY", 'N', 12, 3), field("ADJQTY", 'N', 12, 3),
            field("ADJDATE", 'D', 8), field("QTYORD", 'N', 12, 3), field("ORDDATE", 'D', 8),
            field("ACOST", 'N', 11, 3), field("COST", 'N', 11, 3)});
    std::vector<Value> post, held;
    for (const auto& f : items->fields()) post.push_back(tb::data::blankValue(f));
    post[0] = Value::text("POST");
    post[1] = Value::text("MAIN");
    post[2] = Value::number(Decimal{77, 0});  // whatever it held is replaced
    held = post;
    held[0] = Value::text("BOLT");
    items->append(post);
    items->append(held);
    items->holdForeignLock(2, true);

    EXPECT_FALSE(tb::rules::postFromLines(*items, {*receipts, *usage, *adjustments, *orders}));
    auto get = [&](uint32_t r, const char* f) {
        return items->value(items->read(r), items->fieldIndex(f));
    };
    auto qty = [&](const char* f) { return get(1, f).asDecimal(); };
    auto day = [&](const char* f) { return tb::data::trimRight(get(1, f).asDate().dtos()); };
    EXPECT_EQ(qty("qtyhand"), (Decimal{41, 0}));  // 38 + 4 + 5 - 1 - 3 - 2
    EXPECT_EQ(qty("rcvqty"), (Decimal{5, 0}));
    EXPECT_EQ(day("rcvdate"), "20250605");
    EXPECT_EQ(qty("sellqty"), (Decimal{4, 0}));
    EXPECT_EQ(qty("lastqty"), (Decimal{3, 0}));
    EXPECT_EQ(day("selldate"), "20250610");
    EXPECT_EQ(qty("adjqty"), (Decimal{-2, 0}));
    EXPECT_EQ(day("adjdate"), "20250603");
    EXPECT_EQ(qty("qtyord"), (Decimal{11, 0}));  // 20 - 4 - 5
    EXPECT_EQ(day("orddate"), "20250601");
    EXPECT_EQ(qty("acost"), (Decimal{2175, 2}));  // the first receipt's, where there was none
    EXPECT_EQ(get(2, "qtyhand").asDecimal(), (Decimal{77, 0})) << "held elsewhere: left alone";
}

}  // namespace
