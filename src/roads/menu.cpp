#include "roads/menu.h"

#include "roads/addroute.h"
#include "roads/flroad_form.h"
#include "roads/flroada.h"
#include "roads/fltown_form.h"
#include "roads/mappoint.h"
#include "roads/road_code_form.h"
#include "roads/road_code_listing.h"
#include "roads/selrdmast.h"
#include "roads/seltown.h"

namespace tb::roads {

std::vector<frame::MenuTarget> roadMenuTargets() {
    using frame::AppContext;
    return {
        {"flroad", [](AppContext& app) { openFlroad(frame::callerContext(app)); }},
        {"fltown", [](AppContext& app) { openFltown(frame::callerContext(app)); }},
        {"mappoint", [](AppContext& app) { openMappoint(frame::callerContext(app)); }},
        {"rdclass", [](AppContext& app) { openRdclass(frame::callerContext(app)); }},
        {"rdtype", [](AppContext& app) { openRdtype(frame::callerContext(app)); }},
        {"selclass",
         [](AppContext& app) { frame::runSelection(app, roadListingScreen(selclassSpec())); }},
        {"seltype",
         [](AppContext& app) { frame::runSelection(app, roadListingScreen(seltypeSpec())); }},
        {"selrdmast", &frame::selection<&selrdmastScreen>},
        {"seltown", &frame::selection<&seltownScreen>},
        {"addroute", &addroute},
        // The quick edit of the selected section, for the forms that add one; its result
        // is left in keepedit.
        {"flroada", [](AppContext& app) { flroada(frame::callerContext(app)); }},
    };
}

}  // namespace tb::roads
