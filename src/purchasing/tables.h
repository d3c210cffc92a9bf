// The inventory transaction tables: receipts `rrcp`, purchase-order lines `rord`, usage
// lines `rsal`, the vendor master `name` and the garage requisitions `rhead`, with their
// tags and reindex programs.
#pragma once

#include <string>
#include <vector>

#include "frame/reindex.h"

namespace tb::purchasing {

frame::TableDef rrcpTable();
frame::TableDef rordTable();
frame::TableDef rsalTable();
frame::TableDef nameTable();
// The garage requisitions, a table of the family's inventory product.
frame::TableDef rheadTable();
// Rows for the table registry.
std::vector<frame::TableDef> purchasingTableDefs();

// A phone written with a slash as its 4th or 8th character becomes nnn-nnn-nnnn from
// characters 1-3, 5-7 and 9-12; any other phone is returned as it is.
std::string dashedPhone(const std::string& phone);

// The vendor reindex's steps after the compaction: the phone rule on hphone, wphone and
// fax; the first-recorded values copied once into the old-value fields; a blank acode
// becomes "Y". Fields a sibling's table lacks are passed over.
void repairVendors(xbase::Table& table);

}  // namespace tb::purchasing
