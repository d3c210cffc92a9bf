// The bars of the code tables and the MUTCD code file: their form and program names and
// openers.
#pragma once

#include <vector>

#include "frame/menu_targets.h"

namespace tb::codes {

std::vector<frame::MenuTarget> codeMenuTargets();
// The listings of the code tables and the MUTCD code file, with their bars.
std::vector<frame::ReportTarget> codeReportTargets();

}  // namespace tb::codes
