#include "items/register.h"

#include "frame/table_registry.h"
#include "items/tables.h"

namespace tb::items {

void registerSubsystem() { frame::addTables(itemTableDefs()); }

}  // namespace tb::items
