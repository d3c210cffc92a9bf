// Sibling products' tables this program reindexes when the data folder holds them: the
// fleet product's vehicle and equipment master `vehicle`.
#pragma once

#include <vector>

#include "frame/reindex.h"

namespace tb::family {

frame::TableDef vehicleTable();
// Rows for the table registry.
std::vector<frame::TableDef> familyTableDefs();

// Before the deleted rows are counted: every row without a vehicle number is marked
// deleted, so the same compaction removes it.
void dropUnnumberedVehicles(xbase::Table& table);
// After the compaction: the five blank maintenance labels get their default labels.
void defaultVehicleLabels(xbase::Table& table);

}  // namespace tb::family
