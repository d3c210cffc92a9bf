/*
 * Puts the sign report screens on the Reports menu by handing the frame a table of target names,
 * screen functions and menu bars.
 */
#include "signreports/register.h"

#include "frame/menu_targets.h"
#include "signreports/sellabor.h"
#include "signreports/selmaint.h"
#include "signreports/selsign.h"

namespace tb::signreports {

void registerSubsystem() {
    using frame::programBar;
    using H = frame::MenuHolder;
    // The table holds the addresses of the screen functions, so registering builds no screen; a
    // screen comes into being when its function is called.
    frame::addReportTargets({
        {"selsign", &selsignScreen, {programBar(H::Reports, 10, "Sign Master File Reports")}},
        {"selmaint", &selmaintScreen, {programBar(H::Reports, 20, "Sign Maintenance Reports")}},
        {"sellabor",
         &sellaborScreen,
         {programBar(H::Reports, 30, "Sign Maintenance-Labor Reports")}},
        {"selinsp2", &selinsp2Screen, {programBar(H::Reports, 40, "Sign Inspection Reports")}},
        {"sellab2", &sellab2Screen, {programBar(H::Reports, 50, "Sign Inspections-Labor Reports")}},
    });
}

}  // namespace tb::signreports
