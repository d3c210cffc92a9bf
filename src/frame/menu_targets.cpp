#include "frame/menu_targets.h"

namespace tb::frame {

const std::vector<MenuTarget>& menuTargets() {
    // One row per wired bar: {"sign", &signs::openSignForm}.
    static const std::vector<MenuTarget> rows = {};
    return rows;
}

TargetFn findMenuTarget(std::string_view name) {
    for (const MenuTarget& t : menuTargets())
        if (t.name == name) return t.run;
    return nullptr;
}

}  // namespace tb::frame
