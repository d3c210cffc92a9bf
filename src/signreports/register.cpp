#include "signreports/register.h"

#include "frame/menu_targets.h"
#include "signreports/sellabor.h"
#include "signreports/selmaint.h"
#include "signreports/selsign.h"
#include "ui/report_screens.h"

namespace tb::signreports {

void registerSubsystem() {
    using frame::programBar;
    using H = frame::MenuHolder;
    frame::addMenuTargets({
        {"selsign",
         &frame::selection<&selsignScreen>,
         {programBar(H::Reports, 10, "Sign Master File Reports")}},
        {"selmaint",
         &frame::selection<&selmaintScreen>,
         {programBar(H::Reports, 20, "Sign Maintenance Reports")}},
        {"sellabor",
         &frame::selection<&sellaborScreen>,
         {programBar(H::Reports, 30, "Sign Maintenance-Labor Reports")}},
        {"selinsp2",
         &frame::selection<&selinsp2Screen>,
         {programBar(H::Reports, 40, "Sign Inspection Reports")}},
        {"sellab2",
         &frame::selection<&sellab2Screen>,
         {programBar(H::Reports, 50, "Sign Inspections-Labor Reports")}},
    });
    ui::addReportScreens({{"selsign", &selsignScreen},
                          {"selmaint", &selmaintScreen},
                          {"selinsp2", &selinsp2Screen},
                          {"sellabor", &sellaborScreen},
                          {"sellab2", &sellab2Screen}});
}

}  // namespace tb::signreports
