// Sibling products' tables this program reads when the data folder holds them, never
// created there: the fleet product's vehicle and equipment master `vehicle`, which it
// also reindexes, and the tables the look-up pickers list (structures, their counters,
// mail routes, A/R customers, work orders, work codes, project codes, crew worksheets,
// the response log, its constituents and users, budget accounts and where the accounting
// product keeps them, vehicle maintenance codes). Each carries a few demo rows.
#pragma once

#include <vector>

#include "frame/reindex.h"

namespace tb::family {

frame::TableDef vehicleTable();
frame::TableDef culvertTable();  // culverts and bridges, told apart by typestr
frame::TableDef guardTable();
frame::TableDef culvnumTable();  // the last culvert number handed out
frame::TableDef gardnumTable();  // the last guardrail number handed out
frame::TableDef mailTable();
frame::TableDef townrTable();
frame::TableDef projectTable();
frame::TableDef moptabTable();
frame::TableDef rm3codeTable();
frame::TableDef rm3headTable();
frame::TableDef zlogTable();
frame::TableDef znameTable();
frame::TableDef zuserTable();
frame::TableDef buexpTable();    // the accounting product's budget expenditure accounts
frame::TableDef acctlocTable();  // one record: the accounting product's data folder
frame::TableDef vemtabTable();   // the fleet product's vehicle maintenance codes
// Rows for the table registry.
std::vector<frame::TableDef> familyTableDefs();

// Before the deleted rows are counted: every row without a vehicle number is marked
// deleted, so the same compaction removes it.
void dropUnnumberedVehicles(xbase::Table& table);
// After the compaction: the five blank maintenance labels get their default labels.
void defaultVehicleLabels(xbase::Table& table);

}  // namespace tb::family
