#include "signreports/register.h"

#include "frame/menu_targets.h"
#include "signreports/sellabor.h"
#include "signreports/selmaint.h"
#include "signreports/selsign.h"

namespace tb::signreports {

void registerSubsystem() {
    frame::addMenuTargets({{"selsign", &frame::selection<&selsignScreen>},
                           {"selmaint", &frame::selection<&selmaintScreen>},
                           {"selinsp2", &frame::selection<&selinsp2Screen>},
                           {"sellabor", &frame::selection<&sellaborScreen>},
                           {"sellab2", &frame::selection<&sellab2Screen>}});
}

}  // namespace tb::signreports
