/*
 * Registers the frame's tables, its menu targets and then the table-list report, whose rank 60
 * puts it after System's own entry at 50.
 */
#include "frame/register.h"

#include "frame/menu_targets.h"
#include "frame/selfiles.h"
#include "frame/table_registry.h"

namespace tb::frame {

void registerSubsystem() {
    addTables(frameTableDefs());
    addMenuTargets(frameMenuTargets());
    addReportTargets({{"selfiles",
                       &selfilesScreen,
                       {programBar(MenuHolder::System, 60, "Print List of NQX Tables")}}});
}

}  // namespace tb::frame
