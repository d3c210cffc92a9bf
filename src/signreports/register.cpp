#include "signreports/register.h"

#include "frame/menu_targets.h"
#include "signreports/sellabor.h"
#include "signreports/selmaint.h"
#include "signreports/selsign.h"

namespace tb::signreports {

void registerSubsystem() {
    frame::addMenuTargets({{"selsign", &frame::modeless<Selsign>},
                           {"selmaint", &frame::modeless<Selmaint>},
                           {"selinsp2", &frame::modeless<Selinsp2>},
                           {"sellabor", &frame::modeless<Sellabor>},
                           {"sellab2", &frame::modeless<Sellab2>}});
}

}  // namespace tb::signreports
