#include "employees/register.h"

#include "frame/table_registry.h"
#include "employees/tables.h"

namespace tb::employees {

void registerSubsystem() { frame::addTables(employeeTableDefs()); }

}  // namespace tb::employees
