#include "employees/menu.h"

#include "employees/crew_form.h"
#include "employees/employee_form.h"
#include "employees/listings.h"

namespace tb::employees {

std::vector<frame::MenuTarget> employeeMenuTargets() {
    using frame::AppContext;
    return {
        {"dwsfmast", [](AppContext&) { openEmployeeForm(); }},
        {"rm3crew", [](AppContext&) { openCrewForm(); }},
        {"selemp", [](AppContext& app) { frame::runModeless<EmployeeListing>(app, selempDef()); }},
        {"selcrew",
         [](AppContext& app) { frame::runModeless<EmployeeListing>(app, selcrewDef()); }},
    };
}

}  // namespace tb::employees
