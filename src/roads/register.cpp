#include "roads/register.h"

#include "roads/class_tables.h"
#include "roads/menu.h"
#include "roads/pickers.h"
#include "roads/road_code_listing.h"
#include "roads/selrdmast.h"
#include "roads/seltown.h"
#include "roads/tables.h"
#include "ui/report_screens.h"

namespace tb::roads {

void registerSubsystem() {
    frame::addTables(roadTableDefs());
    frame::addTables(roadCodeTableDefs());
    addRoadPickers(ui::pickers());
    frame::addMenuTargets(roadMenuTargets());
    ui::addReportScreens({{"selclass", [] { return roadListingScreen(selclassSpec()); }},
                          {"seltype", [] { return roadListingScreen(seltypeSpec()); }},
                          {"selrdmast", &selrdmastScreen},
                          {"seltown", &seltownScreen}});
}

}  // namespace tb::roads
