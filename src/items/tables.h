// The inventory item master `raw` and the inventory tables without an entry form of their
// own: adjustments `radj`, quotes `rquo`, locations `rinvloc` and the ledger-line
// structure `rtrans`, with their tags and reindex programs.
#pragma once

#include <vector>

#include "frame/reindex.h"

namespace tb::items {

frame::TableDef rawTable();
frame::TableDef radjTable();
frame::TableDef rquoTable();
frame::TableDef rinvlocTable();
frame::TableDef rtransTable();
// Sibling products' tables, read when present: the item categories, types and sources and
// the manufacturer part numbers of the inventory product, the road-maintenance cost table.
frame::TableDef rawcatTable();
frame::TableDef rawtypeTable();
frame::TableDef rawsrceTable();
frame::TableDef rawpartsTable();
frame::TableDef mtableTable();
// Rows for the table registry.
std::vector<frame::TableDef> itemTableDefs();

// The extra steps of the `raw` reindex, after the compaction: a blank acode becomes "Y",
// a record whose tagnum and loc are both blank is marked deleted (and compacted away by
// the next run).
void repairRaw(xbase::Table& table);

}  // namespace tb::items
