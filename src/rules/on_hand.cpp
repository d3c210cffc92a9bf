/*
 * Rebuilds the stock figures of item records from stock lines, in one of two ways. onHandFromLines
 * sums signed quantities into a map that setOnHand then writes to qtyhand alone. postFromLines
 * instead gathers the lines of each item, sorts them by day and kind, and replays them on a zeroed
 * item, so that dates and last quantities come out as well. Both ways match lines to items by the
 * same trimmed item number and location.
 */
#include "rules/on_hand.h"

#include <algorithm>
#include <vector>

#include "data/posting.h"
#include "rules/record.h"
#include "rules/stock.h"

namespace tb::rules {

namespace {

// A field the table lacks (index below 0) reads as empty text, so tables without a loc column
// still give usable keys.
std::string text(data::RecordStore& s, const data::StoredRow& row, int f) {
    return f < 0 ? std::string() : data::trimRight(s.value(row, f).asText());
}

// Adds sign × rcvqty of each line to its item's sum.
void addLines(data::RecordStore& lines, int sign, std::map<ItemKey, data::Decimal>& sums) {
    const int tag = lines.fieldIndex("tagnum"), loc = lines.fieldIndex("loc"),
              qty = lines.fieldIndex("rcvqty");
    // Without an item number or a quantity column nothing can be summed; a missing loc is
    // tolerated.
    if (tag < 0 || qty < 0) return;
    const uint32_t n = lines.count();
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow row = lines.read(r);
        if (row.deleted) continue;
        const data::Value v = lines.value(row, qty);
        if (!v.isNumeric()) continue;
        // The first line of an item creates its sum at zero. Receipts of 10 and 5, usage of 4 and
        // an adjustment of -1 leave 10.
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
        // A record held elsewhere keeps its old quantity, and the loop goes on to the next one.
        if (!items.lock(r)) {
            all = false;
            continue;
        }
        items.write(r, {hand}, {data::Value::number(q)});
        items.unlock(r);
    }
    return all;
}

namespace {

// The stock fields a posting from nothing starts from.
const char* const kQuantities[] = {"qtyhand", "rcvqty", "sellqty", "lastqty", "adjqty", "qtyord"};
const char* const kDates[] = {"rcvdate", "selldate", "adjdate", "orddate"};

// The sort in postFromLines compares these values, so reordering the enumerators changes the order
// of posting.
enum class Kind { Order, Receipt, Adjustment, Usage };  // their order on one day

struct Line {
    Kind kind;
    data::Date date;
    uint32_t recno;
    data::Decimal quantity;
    data::PendingRow row;  // the stored line, as a new line posts it
    // Points into the store the line came from, which must outlive the line.
    const std::vector<data::FieldDef>* fields;
};

void collect(data::RecordStore& lines, Kind kind, std::map<ItemKey, std::vector<Line>>& out) {
    const int tag = lines.fieldIndex("tagnum"), loc = lines.fieldIndex("loc"),
              qty = lines.fieldIndex("rcvqty"), date = lines.fieldIndex("rcvdate");
    if (tag < 0 || qty < 0) return;
    const uint32_t n = lines.count();
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow stored = lines.read(r);
        if (stored.deleted) continue;
        const data::Value q = lines.value(stored, qty);
        if (!q.isNumeric()) continue;
        // The date stays empty when the table has no rcvdate or the field holds no date.
        Line l{kind, {}, r, q.asDecimal(), {}, &lines.fields()};
        if (date >= 0) {
            const data::Value d = lines.value(stored, date);
            if (d.kind() == data::Value::Kind::Date) l.date = d.asDate();
        }
        l.row.recno = r;
        // Marked as added, with every field changed, so that the posting rules see a new line and
        // not an edit of a stored one.
        l.row.added = true;
        for (int f = 0; f < static_cast<int>(lines.fields().size()); ++f)
            l.row.current.push_back(lines.value(stored, f));
        l.row.asRead = l.row.current;
        l.row.changed.assign(l.row.current.size(), true);
        out[{text(lines, stored, tag), text(lines, stored, loc)}].push_back(std::move(l));
    }
}

// A new line's first posting.
data::PostingDelta firstPosting(const Line& l) {
    data::PostingDelta d;
    d.quantity = l.quantity;
    d.firstPosting = true;
    // The delta points at the row inside the line, so the line must stay in place until the
    // posting is done.
    d.line = &l.row;
    return d;
}

// Orders and adjustments are posted here by hand; receipts and usage go through the shared posting
// rules. Each call builds on what earlier lines left in edit, so on-order quantities and on hand
// accumulate while the last quantities and dates are overwritten.
void post(data::ItemEdit& edit, const Line& l) {
    EditRecord item(edit);
    switch (l.kind) {
        case Kind::Order:
            item.set("qtyord", Value::number(item.number("qtyord") + l.quantity));
            item.set("orddate", Value::date(l.date));
            break;
        case Kind::Receipt:
            applyReceipt(item, firstPosting(l), LineRecord(l.row, *l.fields), nullptr);
            break;
        case Kind::Adjustment:
            item.set("qtyhand", Value::number(item.number("qtyhand") + l.quantity));
            item.set("adjqty", Value::number(l.quantity));
            item.set("adjdate", Value::date(l.date));
            break;
        case Kind::Usage:
            data::applyUsage(edit, firstPosting(l), l.row, *l.fields);
            break;
    }
}

}  // namespace

bool postFromLines(data::RecordStore& items, const StockLines& lines) {
    const int tag = items.fieldIndex("tagnum"), loc = items.fieldIndex("loc");
    if (tag < 0) return true;
    std::map<ItemKey, std::vector<Line>> byItem;
    collect(lines.orders, Kind::Order, byItem);
    collect(lines.receipts, Kind::Receipt, byItem);
    collect(lines.adjustments, Kind::Adjustment, byItem);
    collect(lines.usage, Kind::Usage, byItem);
    // The sort is stable and collect adds lines in record order, so lines of one kind and day keep
    // that order. A receipt and a usage of the same day post receipt first, whatever their record
    // numbers.
    for (auto& [key, ls] : byItem)
        std::stable_sort(ls.begin(), ls.end(), [](const Line& a, const Line& b) {
            if (a.date != b.date) return a.date < b.date;
            return a.kind < b.kind;
        });
    bool all = true;
    const uint32_t n = items.count();
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow row = items.read(r);
        if (row.deleted) continue;
        if (!items.lock(r)) {
            all = false;
            continue;
        }
        data::ItemEdit edit(items, row);
        // Starting from zero and empty dates keeps old figures out of the sums, so a second run
        // gives the same result. An item without lines ends with these values.
        for (const char* f : kQuantities) edit.set(f, Value::number(data::Decimal{}));
        for (const char* f : kDates) edit.set(f, Value::date(data::Date{}));
        if (auto it = byItem.find({text(items, row, tag), text(items, row, loc)});
            it != byItem.end())
            for (const Line& l : it->second) post(edit, l);
        // Written once, after the last line of the item has posted.
        items.write(r, edit.fields(), edit.values());
        items.unlock(r);
    }
    return all;
}

}  // namespace tb::rules
