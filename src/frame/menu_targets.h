// The forms and programs the application's bars run, by the name the menu gives them.
// Each subsystem wires its own bars by adding rows to the table in menu_targets.cpp.
#pragma once

#include <string_view>
#include <vector>

#include "frame/app_context.h"

namespace tb::frame {

using TargetFn = void (*)(AppContext&);

struct MenuTarget {
    std::string_view name;  // the form or program name of the bar
    TargetFn run;
};

const std::vector<MenuTarget>& menuTargets();
// nullptr when no subsystem has wired the name yet.
TargetFn findMenuTarget(std::string_view name);

}  // namespace tb::frame
