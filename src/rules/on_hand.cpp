#include "rules/on_hand.h"

namespace tb::rules {

namespace {

std::string text(data::RecordStore& s, const data::StoredRow& row, int f) {
    return f < 0 ? std::string() : data::trimRight(s.value(row, f).asText());
}

// Adds sign × rcvqty of each line to its item's sum.
void addLines(data::RecordStore& lines, int sign, std::map<ItemKey, data::Decimal>& sums) {
    const int tag = lines.fieldIndex("tagnum"), loc = lines.fieldIndex("loc"),
              qty = lines.fieldIndex("rcvqty");
    if (tag < 0 || qty < 0) return;
    const uint32_t n = lines.count();
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow row = lines.read(r);
        if (row.deleted) continue;
        const data::Value v = lines.value(row, qty);
        if (!v.isNumeric()) continue;
        data::Decimal& sum = sums[{text(lines, row, tag), text(lines, row, loc)}];
        sum = sign < 0 ? sum - v.asDecimal() : sum + v.asDecimal();
    }
}

}  // namespace

std::map<ItemKey, data::Decimal> onHandFromLines(data::RecordStore& receipts,
                                                 data::RecordStore& usage,
                                                 data::RecordStore& adjustments) {
    std::map<ItemKey, data::Decimal> sums;
    addLines(receipts, 1, sums);
    addLines(usage, -1, sums);
    addLines(adjustments, 1, sums);
    return sums;
}

bool setOnHand(data::RecordStore& items, const std::map<ItemKey, data::Decimal>& onHand) {
    const int tag = items.fieldIndex("tagnum"), loc = items.fieldIndex("loc"),
              hand = items.fieldIndex("qtyhand");
    if (tag < 0 || hand < 0) return true;
    bool all = true;
    const uint32_t n = items.count();
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow row = items.read(r);
        if (row.deleted) continue;
        auto it = onHand.find({text(items, row, tag), text(items, row, loc)});
        const data::Decimal q = it == onHand.end() ? data::Decimal{} : it->second;
        if (!items.lock(r)) {
            all = false;
            continue;
        }
        items.write(r, {hand}, {data::Value::number(q)});
        items.unlock(r);
    }
    return all;
}

}  // namespace tb::rules
