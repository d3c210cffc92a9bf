// The bars and named programs of the sign master file.
#pragma once

#include <vector>

#include "frame/menu_targets.h"

namespace tb::signs {

std::vector<frame::MenuTarget> signMenuTargets();

}  // namespace tb::signs
