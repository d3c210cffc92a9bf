// The employee rates file `dwsfmast` and the crew table `rm3crew`: fields, tags and
// their reindex programs; the payroll tables the employee pickers read.
#pragma once

#include <vector>

#include "frame/reindex.h"

namespace tb::employees {

frame::TableDef dwsfmastTable();
frame::TableDef rm3crewTable();
// The payroll product's employee master and pay types, read when present.
frame::TableDef paymastvTable();
frame::TableDef paytabTable();
// Rows for the table registry.
std::vector<frame::TableDef> employeeTableDefs();

}  // namespace tb::employees
