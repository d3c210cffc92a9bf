// The employee rates file `dwsfmast` and the crew table `rm3crew`: fields, tags and
// their reindex programs.
#pragma once

#include <vector>

#include "frame/reindex.h"

namespace tb::employees {

frame::TableDef dwsfmastTable();
frame::TableDef rm3crewTable();
// Rows for the table registry.
std::vector<frame::TableDef> employeeTableDefs();

}  // namespace tb::employees
