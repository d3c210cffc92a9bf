#include "purchasing/register.h"

#include "frame/table_registry.h"
#include "purchasing/tables.h"

namespace tb::purchasing {

void registerSubsystem() { frame::addTables(purchasingTableDefs()); }

}  // namespace tb::purchasing
