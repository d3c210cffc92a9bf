#include "maps/register.h"

#include "frame/table_registry.h"
#include "maps/tables.h"

namespace tb::maps {

void registerSubsystem() { frame::addTables(mapTableDefs()); }

}  // namespace tb::maps
