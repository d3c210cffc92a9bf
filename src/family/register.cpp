#include "family/register.h"

#include "frame/table_registry.h"
#include "family/tables.h"

namespace tb::family {

void registerSubsystem() { frame::addTables(familyTableDefs()); }

}  // namespace tb::family
