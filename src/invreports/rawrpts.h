// The report-name table `rawrpts` of the Inventory Master File reports: one row per
// report type the Report Type list offers, shipped with the names the reports know.
#pragma once

#include "frame/table_registry.h"

namespace tb::invreports {

frame::TableDef rawrptsTable();

}  // namespace tb::invreports
