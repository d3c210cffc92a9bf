#include "purchasing/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "purchasing/rsala.h"
#include "purchasing/tables.h"

namespace tb::purchasing {

void registerSubsystem() {
    frame::addTables(purchasingTableDefs());
    // The material line editor of the materials grids; its result is left in keepedit.
    frame::addMenuTargets({{"rsala", [](frame::AppContext&) { rsala(); }}});
}

}  // namespace tb::purchasing
