// The quantity on hand that an item's stock lines give it: its receipts less its usage
// plus its adjustments. Installations written from scratch (the demo) take it from their
// lines, so that every ledger of them starts from nothing.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "data/record_store.h"

namespace tb::rules {

// Item number and location, trailing blanks dropped.
using ItemKey = std::pair<std::string, std::string>;

// Every line not deleted, by the item and location it names (rcvqty of each).
std::map<ItemKey, data::Decimal> onHandFromLines(data::RecordStore& receipts,
                                                 data::RecordStore& usage,
                                                 data::RecordStore& adjustments);

// Writes qtyhand of every item record not deleted (0 for an item without lines), each
// record under its lock. False when a record is held elsewhere; the others are written.
bool setOnHand(data::RecordStore& items, const std::map<ItemKey, data::Decimal>& onHand);

// The stock lines of an installation (rord: the order lines).
struct StockLines {
    data::RecordStore& receipts;
    data::RecordStore& usage;
    data::RecordStore& adjustments;
    data::RecordStore& orders;
};

// Every stock field of every item record not deleted as its lines leave it, each line
// posted once in date order from nothing (on a day: order lines, receipts, adjustments,
// usage, each in record order): an order line puts its quantity on order and dates the
// last order; a receipt and a usage line post as the receipt and usage forms post a new
// line; an adjustment adds its quantity to on hand and is the last adjustment. Each record
// under its lock; false when one is held elsewhere (the others are written).
bool postFromLines(data::RecordStore& items, const StockLines& lines);

}  // namespace tb::rules
