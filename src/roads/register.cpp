/*
 * Passes the road side's browse screen, table definitions, pickers, menu targets and report
 * targets to the program's shared registries in one call, keeping no state of its own.
 */
#include "roads/register.h"

#include "roads/brsroad.h"
#include "roads/class_tables.h"
#include "roads/menu.h"
#include "roads/pickers.h"
#include "roads/tables.h"
#include "ui/browse_selection.h"

namespace tb::roads {

void registerSubsystem() {
    ui::addBrowseScreens({{"brsroad", brsroadSelection}});
    frame::addTables(roadTableDefs());
    frame::addTables(roadCodeTableDefs());
    addRoadPickers(ui::pickers());
    frame::addMenuTargets(roadMenuTargets());
    frame::addReportTargets(roadReportTargets());
}

}  // namespace tb::roads
