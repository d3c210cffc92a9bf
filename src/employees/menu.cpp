#include "employees/menu.h"

#include "employees/crew_form.h"
#include "employees/employee_form.h"
#include "employees/listings.h"

namespace tb::employees {

std::vector<frame::MenuTarget> employeeMenuTargets() {
    using frame::AppContext;
    return {
        {"dwsfmast", [](AppContext& app) { openEmployeeForm(frame::callerContext(app)); }},
        {"rm3crew", [](AppContext& app) { openCrewForm(frame::callerContext(app)); }},
        {"selemp", [](AppContext& app) { frame::runSelection(app, listingScreen(selempDef())); }},
        {"selcrew", [](AppContext& app) { frame::runSelection(app, listingScreen(selcrewDef())); }},
    };
}

}  // namespace tb::employees
