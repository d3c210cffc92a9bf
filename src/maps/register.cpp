#include "maps/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "maps/gpsread.h"

namespace tb::maps {

void registerSubsystem() {
    frame::addTables(mapTableDefs());
    // Run by nothing of the program; reachable by name.
    frame::addMenuTargets({{"gpsread", [](frame::AppContext&) { gpsread(); }}});
}

}  // namespace tb::maps
