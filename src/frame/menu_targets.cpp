#include "frame/menu_targets.h"

#include "codes/chgmutcd.h"
#include "codes/fixsleg.h"
#include "codes/listings.h"
#include "codes/menu.h"
#include "codes/selsleg.h"
#include "roads/addroute.h"
#include "roads/menu.h"
#include "roads/selrdmast.h"
#include "roads/seltown.h"

#include "frame/nqxbidx.h"
#include "frame/selfiles.h"
#include "frame/sysvarb_form.h"
#include "frame/tabexcel_form.h"
#include "frame/tabtext_form.h"
#include "frame/updnqxb.h"

namespace tb::frame {

const std::vector<MenuTarget>& menuTargets() {
    // One row per wired bar: {"sign", &signs::openSignForm}.
    static const std::vector<MenuTarget> rows = {
        {"tabexcel", &openTabexcel},
        {"tabtext", &openTabtext},
        {"selfiles", &selfiles},
        {"sysvarb", &sysvarb},
        {"nqxbidx", &nqxbidx},
        {"updnqxb", &updnqxb},
        {"selrdmast", &roads::selrdmast},
        {"seltown", &roads::seltown},
        {"seltabrc", &codes::seltabrc},
        {"seltabpw", &codes::seltabpw},
        {"seltabsw", &codes::seltabsw},
        {"selstype", &codes::selstype},
        {"selmattp", &codes::selmattp},
        {"selcolor", &codes::selcolor},
        {"selsuptp", &codes::selsuptp},
        {"selmanuf", &codes::selmanuf},
        {"selmntre", &codes::selmntre},
        {"selsclas", &codes::selsclas},
        {"selsize", &codes::selsize},
        {"selsleg", &codes::selsleg},
        {"chgmutcd", &codes::chgmutcd},
        {"fixsleg", &codes::fixsleg},
        {"addroute", &roads::addroute},
    };
    // Subsystems hand in their rows as tables of their own.
    static const std::vector<MenuTarget> all = [] {
        std::vector<MenuTarget> v = rows;
        for (auto* part : {&codes::codeMenuTargets, &roads::roadMenuTargets})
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
