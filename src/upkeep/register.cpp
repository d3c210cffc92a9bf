#include "upkeep/register.h"

#include "frame/table_registry.h"
#include "upkeep/tables.h"

namespace tb::upkeep {

void registerSubsystem() { frame::addTables(upkeepTableDefs()); }

}  // namespace tb::upkeep
