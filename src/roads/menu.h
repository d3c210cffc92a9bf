// The bars of the roads and townships side: their form and program names and openers.
#pragma once

#include <vector>

#include "frame/menu_targets.h"

namespace tb::roads {

std::vector<frame::MenuTarget> roadMenuTargets();
// The report screens of the side, with their bars.
std::vector<frame::ReportTarget> roadReportTargets();

}  // namespace tb::roads
