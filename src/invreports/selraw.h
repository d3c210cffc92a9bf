// The Inventory Master File Report Selection screen `selraw` (form object KVTMAST): the
// ranges over `raw`, the period, the report type from `rawrpts`, nine orders and the
// options; its run selects the items, computes the period totals or the ledger with its
// FIFO values, filters, and runs the layout of the report type. The report types read when
// the form opens, the period and heading boxes and the refusal of a period are its own.
#pragma once

#include "ui/report_selection.h"

namespace tb::invreports {

// The screen's table: ranges, lists, tables, F5 dispatcher, its own rows and its run.
ui::ReportSelection selrawScreen();

}  // namespace tb::invreports
