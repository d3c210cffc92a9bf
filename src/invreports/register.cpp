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
        {"selraw", &frame::modeless<Selraw>},
        {"selrsal", &frame::modeless<Selrsal>},
        {"selrrcp", &frame::modeless<Selrrcp>},
    });
}

}  // namespace tb::invreports
