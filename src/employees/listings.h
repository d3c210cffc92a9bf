// The listings of employees and crews: `selemp` (form object DWSFMAST), the employee rates
// file for the active, inactive or all employees by identifier or number in the layout
// `dwsfmast`, and `selcrew` (CREW), every crew in crew order in the layout `rm3crew`; to
// the printer, the screen, a PDF or a sheet. Each works on a view of its own.
#pragma once

#include "data/cursor.h"
#include "ui/report_selection.h"

namespace tb::employees {

struct ListingDef {
    QString table;
    QString tag;
    QString formName;  // form object: the preset PDF name
    QString caption;
    QString layout;
    bool employeeChoices = false;  // "Report Order" and "Active?"
};

const ListingDef& selempDef();
const ListingDef& selcrewDef();

// The bound names of selemp's lists.
inline const QString kEmpOrder = QStringLiteral("rpt_srt4");
inline const QString kEmpActive = QStringLiteral("rpt_act4");

// selemp's filter by "Active?": "Active", "Inactive"; none for "All".
data::Filter activeFilter(const QString& choice);

// The listing as a report-selection table: its table filtered in the chosen order.
ui::ReportSelection listingScreen(const ListingDef& def);

}  // namespace tb::employees
