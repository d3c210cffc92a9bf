#include "employees/register.h"

#include "employees/dispatchers.h"
#include "employees/menu.h"
#include "employees/pickers.h"
#include "employees/tables.h"
#include "frame/table_registry.h"

namespace tb::employees {

void registerSubsystem() {
    frame::addTables(employeeTableDefs());
    addEmployeePickers(ui::pickers());
    // The crew form's cases until the road-maintenance dispatcher is registered in full.
    if (!ui::dispatchers().has(kCrewDispatcher))
        ui::dispatchers().add(kCrewDispatcher, crewCases());
    frame::addMenuTargets(employeeMenuTargets());
    frame::addReportTargets(employeeReportTargets());
}

}  // namespace tb::employees
