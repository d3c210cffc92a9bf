// The Road Master File Report Selection form `selrdmast` (form object RDMAST): eleven
// ranges, six orders and eight report types over `rdmast`, selected into `mycursor` with
// each row linked to its township, to the printer, the screen, a PDF or a sheet.
#pragma once

#include "ui/report_selection.h"

namespace tb::roads {

// The screen's table: ranges, lists, tables, F5 dispatcher, sort, layout and link.
ui::ReportSelection selrdmastScreen();

}  // namespace tb::roads
