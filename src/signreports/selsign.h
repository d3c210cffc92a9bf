// The Sign Master File Report Selection `selsign` (form object SIGNMAST): fifteen ranges
// over `sign` and the replacement-due range, five condition lists, eleven orders, nine
// report types with or without memo texts; the passing signs go into a work table
// `signwrk`, which gets the due dates and the "Landscape 4" columns, then the chosen
// layout runs to the printer, the preview or a PDF.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "data/query.h"
#include "ui/report_selection.h"

namespace tb::signreports {

inline constexpr int kSignNoWidth = 20;
// The work table's column of the replacement-due date that the "Maintenance" type prints.
inline constexpr const char* kDueColumn = "duedate";

// In screen order; the last is the due range, applied after the query.
const std::vector<ui::SelectionRange>& selsignRanges();
const std::vector<ui::SelectionList>& selsignLists();
const QStringList& selsignOrders();  // "Road Name" ... "Sign Type"
const QStringList& selsignTypes();   // "Complete" ... "Maintenance"

// The sort keys of an order; "Township" for any other text.
std::vector<data::SortKey> selsignSort(const QString& order);
// The layout of a type with or without memo texts ("Yes"); "Summary" for any other type.
QString selsignLayout(const QString& type, bool memo);

// Whether the due range differs from its defaults (a From date, or a To date before
// 12/31/9999).
bool dueRangeNarrowed(const data::Variables& vars);

// "Landscape 4": the route rewritten from the road name (5 -> 05, OAK -> 0OAK,
// CR 5 -> 00CR 5, an empty name -> 0), seven characters.
std::string landscape4Route(const std::string& roadName, const std::string& route);

// The columns one run writes into the work table in place of the sign's: the due date
// into `date` when the due range is narrowed, and into `duedate` for "Maintenance" (empty
// when the sign has none); for "Landscape 4" the section number into
// `times`, its from- and to-location into `fromloc` and `inter_road`, the rewritten route.
// Sheeting lives and sections are read once per run.
std::vector<data::ComputedColumn> selsignColumns(data::Session& session, const data::Variables& v);
// Then the due range, and for "Landscape 4" the relation to rdmast and the order signwrk.
void prepareSelsign(ui::SelectionRun& run);

ui::ReportSelection selsignScreen();

}  // namespace tb::signreports
