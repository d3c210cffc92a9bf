// The bars of employees and crews: the two entry forms and the two listings.
#pragma once

#include <vector>

#include "frame/menu_targets.h"

namespace tb::employees {

std::vector<frame::MenuTarget> employeeMenuTargets();
// The listings, with their bars.
std::vector<frame::ReportTarget> employeeReportTargets();

}  // namespace tb::employees
