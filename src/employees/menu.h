// The bars of employees and crews: the two entry forms and the two listings.
#pragma once

#include <vector>

#include "frame/menu_targets.h"

namespace tb::employees {

std::vector<frame::MenuTarget> employeeMenuTargets();

}  // namespace tb::employees
