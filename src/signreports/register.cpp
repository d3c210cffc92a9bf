#include "signreports/register.h"

#include "frame/menu_targets.h"
#include "signreports/sellabor.h"
#include "signreports/selmaint.h"
#include "signreports/selsign.h"

namespace tb::signreports {

void registerSubsystem() {
    frame::addMenuTargets({{"selsign", &frame::modal<Selsign>},
                           {"selmaint", &frame::modal<Selmaint>},
                           {"selinsp2", &frame::modal<Selinsp2>},
                           {"sellabor", &frame::modal<Sellabor>},
                           {"sellab2", &frame::modal<Sellab2>}});
}

}  // namespace tb::signreports
