// The usage report selection `selrsal` (Reports > Inventory Usage Reports) and the receipt
// report selection `selrrcp` (run by its launcher only): report-selection screens over the
// usage lines and the receipts, with their ranges, orders, types and layouts. Each selects
// its own rows into memory (Records::Own).
#pragma once

#include "ui/report_selection.h"

namespace tb::invreports {

ui::ReportSelection selrsalScreen();
ui::ReportSelection selrrcpScreen();

}  // namespace tb::invreports
