/*
 * Describes the one-column report-name table and fills its rows from shippedReportNames(), so a
 * report type added to that list reaches the table without a change here.
 */
#include "invreports/rawrpts.h"

#include "invreports/selraw_select.h"

namespace tb::invreports {

frame::TableDef rawrptsTable() {
    frame::TableDef t;
    t.name = "rawrpts";
    t.folder = frame::FolderVar::CFI;
    t.fields = {xbase::field("RPTNAME", 'C', 40)};
    t.tags = {{"rptname", "rptname"}};
    for (const std::string& name : shippedReportNames()) t.rows.push_back({name});
    t.group = "Inventory Report Names File";
    // Supplied whole by every system update.
    t.update = frame::UpdateSpec{400, "cfi", frame::UpdateRule::Replace};
    return t;
}

}  // namespace tb::invreports
