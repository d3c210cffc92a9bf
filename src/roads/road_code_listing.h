// The listings of the road code tables: `selclass` (form object WORKCODE) and `seltype`
// (SELTYPE), the whole table in code order to the printer, the screen, a PDF or a sheet.
#pragma once

#include "ui/report_selection.h"

namespace tb::roads {

struct RoadListingDef {
    QString table;     // "rdclass"
    QString tag;       // code order
    QString formName;  // form object: the preset PDF name
    QString caption;
    QString layout;  // report layout name
};

const RoadListingDef& selclassSpec();
const RoadListingDef& seltypeSpec();

// The listing as a report-selection table: the whole table in code order.
ui::ReportSelection roadListingScreen(const RoadListingDef& def);

}  // namespace tb::roads
