/*
 * Ties the entry forms and listings to their menu bars. Each entry joins a name, a function to run
 * and the bars that lead to it; the functions build their form or report screen only when called.
 */
#include "employees/menu.h"

#include "employees/crew_form.h"
#include "employees/employee_form.h"
#include "employees/listings.h"

namespace tb::employees {

std::vector<frame::MenuTarget> employeeMenuTargets() {
    using frame::AppContext;
    using frame::formBar;
    using frame::programBar;
    using H = frame::MenuHolder;
    // The context is taken from the application at the moment the form is opened, so it reflects
    // the caller's state then and not that at menu construction.
    return {
        {"dwsfmast",
         [](AppContext& app) { openEmployeeForm(frame::callerContext(app)); },
         {formBar(H::DataEntry, 70, "Employee Rates File Form")}},
        {"rm3crew",
         [](AppContext& app) { openCrewForm(frame::callerContext(app)); },
         {formBar(H::DataEntry, 80, "Crew Table File Form")}},
    };
}

std::vector<frame::ReportTarget> employeeReportTargets() {
    using frame::programBar;
    using H = frame::MenuHolder;
    return {
        {"selemp",
         [] { return listingScreen(selempDef()); },
         {programBar(H::Reports, 80, "Employee Rates File Listing")}},
        {"selcrew",
         [] { return listingScreen(selcrewDef()); },
         {programBar(H::Reports, 90, "Crew Listing")}},
    };
}

}  // namespace tb::employees
