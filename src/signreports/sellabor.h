// The labour reports (form object signlab): `sellabor` ("Labor Report Selection", Reports
// > Sign Maintenance-Labor Reports) over the jobs of `maint2` and `sellab2` ("Inspection
// Labor Report Selection", Reports > Sign Inspections-Labor Reports) with one row per
// inspector of each inspection of `insp2`. Each row is joined to its sign's route, road
// name, sign number and MUTCD code (the signs in their ranges read once into a look-up;
// a job or inspection with a blank sign ID joins none) in a work table with the row's
// group key, related to the employee by initials, run as Detail or as Summary (no detail
// band on any target) through `signlaba` / `signlabb`.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "data/query.h"
#include "ui/report_selection.h"

namespace tb::signreports {

inline constexpr int kSortbyWidth = 40;  // the inspection work table's group key

// In screen order.
const std::vector<ui::SelectionRange>& sellaborRanges();
const std::vector<ui::SelectionRange>& sellab2Ranges();
const QStringList& sellaborOrders();  // "Employee", "Date", "Repair Cause", "Sign Work", "Road Name"
const QStringList& sellab2Orders();   // "Employee", "Date", "Road Name"

// The sort of the maintenance rows and the group key of a row, by order ("Employee" for
// any other text).
std::vector<data::SortKey> sellaborSort(const QString& order);
std::string sellaborKey(const QString& order, const data::Cursor& row);
std::string sellab2Key(const QString& order, const data::Cursor& row);

ui::ReportSelection sellaborScreen();
ui::ReportSelection sellab2Screen();

}  // namespace tb::signreports
