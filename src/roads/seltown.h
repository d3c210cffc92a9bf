// The Township Master File Report Selection form `seltown` (form object TOWNSHIP): the
// townships of `town` in a township I.D. range, by name or I.D., in the layout `Town` or
// `Townc`, selected into `mycursor`.
#pragma once

#include <QString>

#include "ui/report_selection.h"

namespace tb::roads {

// "Detail" runs Town, "One Line Format" Townc; empty for anything else.
QString seltownLayout(const QString& type);

// The screen's table: the township range, the two lists, town, poptown, sort and layout.
ui::ReportSelection seltownScreen();

}  // namespace tb::roads
