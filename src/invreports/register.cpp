#include "invreports/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "invreports/rawrpts.h"
#include "invreports/selraw.h"
#include "invreports/selrsal.h"

namespace tb::invreports {

void registerSubsystem() {
    frame::addTables({rawrptsTable()});
    frame::addMenuTargets({
        {"selraw", &frame::selection<&selrawScreen>},
        {"selrsal", &frame::selection<&selrsalScreen>},
        {"selrrcp", &frame::selection<&selrrcpScreen>},
    });
}

}  // namespace tb::invreports
