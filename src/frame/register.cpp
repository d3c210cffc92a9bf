#include "frame/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"

namespace tb::frame {

void registerSubsystem() {
    addTables(frameTableDefs());
    addMenuTargets(frameMenuTargets());
}

}  // namespace tb::frame
