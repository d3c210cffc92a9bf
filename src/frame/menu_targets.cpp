#include "frame/menu_targets.h"

#include "codes/menu.h"

#include "frame/selfiles.h"
#include "frame/tabexcel_form.h"
#include "frame/tabtext_form.h"

namespace tb::frame {

const std::vector<MenuTarget>& menuTargets() {
    // One row per wired bar: {"sign", &signs::openSignForm}.
    static const std::vector<MenuTarget> rows = {
        {"tabexcel", &openTabexcel},
        {"tabtext", &openTabtext},
        {"selfiles", &selfiles},
    };
    // Subsystems hand in their rows as tables of their own.
    static const std::vector<MenuTarget> all = [] {
        std::vector<MenuTarget> v = rows;
        for (auto* part : {&codes::codeMenuTargets})
            for (const MenuTarget& t : part()) v.push_back(t);
        return v;
    }();
    return all;
}

TargetFn findMenuTarget(std::string_view name) {
    for (const MenuTarget& t : menuTargets())
        if (t.name == name) return t.run;
    return nullptr;
}

}  // namespace tb::frame
