#include "maps/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "maps/dispmap.h"
#include "maps/gpsread.h"
#include "maps/older_services.h"

namespace tb::maps {

void registerSubsystem() {
    frame::addTables(mapTableDefs());
    // Run by nothing of the program; reachable by name.
    frame::addMenuTargets({{"gpsread", [](frame::AppContext&) { gpsread(); }}});
    frame::addMenuTargets({
        {"dispmap", &frame::modeless<Dispmap>},
        {"getgpsad", [](frame::AppContext& app) { getgpsad(frame::callerContext(app)); }},
        // On the caller's current sign.
        {"yahoob",
         [](frame::AppContext& app) {
             if (data::Session* s = frame::callerContext(app).session) yahoob(*s);
         }},
        {"getlocal", [](frame::AppContext&) { getlocal(); }},
    });
}

}  // namespace tb::maps
