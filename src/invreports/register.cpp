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
        {"selraw",
         &frame::modeless<Selraw>,
         {frame::programBar(frame::MenuHolder::Reports, 140, "Inventory Master File Reports")}},
        {"selrsal",
         &frame::modeless<Selrsal>,
         {frame::programBar(frame::MenuHolder::Reports, 60, "Inventory Usage Reports")}},
        {"selrrcp", &frame::modeless<Selrrcp>},
    });
}

}  // namespace tb::invreports
