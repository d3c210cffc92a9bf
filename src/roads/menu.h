// The bars of the roads and townships side: their form and program names and openers.
#pragma once

#include <vector>

#include "frame/menu_targets.h"

namespace tb::roads {

std::vector<frame::MenuTarget> roadMenuTargets();

}  // namespace tb::roads
