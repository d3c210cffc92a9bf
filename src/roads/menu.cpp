/*
 * Supplies the two lists that tie a name on the roads side to the code that opens it and to the
 * bars it hangs on. Both functions build a fresh vector at each call and open nothing themselves.
 * A menu target later runs against the AppContext it is handed, while a report target takes no
 * argument and returns the definition of a report screen.
 */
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
    using frame::formBar;
    using frame::programBar;
    using H = frame::MenuHolder;
    // The form openers want a DataContext, so their lambdas convert the AppContext with
    // callerContext and drop the returned value. addroute is stored directly as a function
    // pointer. mappoint and flroada carry no bar here, just a name and an opener.
    return {
        {"fltown",
         [](AppContext& app) { openFltown(frame::callerContext(app)); },
         {formBar(H::DataEntry, 90, "Township Master File Form")}},
        {"flroad",
         [](AppContext& app) { openFlroad(frame::callerContext(app)); },
         {formBar(H::DataEntry, 100, "Road Master File Form")}},
        {"rdclass",
         [](AppContext& app) { openRdclass(frame::callerContext(app)); },
         {formBar(H::DataEntry, 110, "Road Class Table File")}},
        {"rdtype",
         [](AppContext& app) { openRdtype(frame::callerContext(app)); },
         {formBar(H::DataEntry, 120, "Road Surface Type Table File Form")}},
        {"mappoint", [](AppContext& app) { openMappoint(frame::callerContext(app)); }},
        {"addroute",
         &addroute,
         {programBar(H::Maintenance, 50, "Add Missing Roads to Road Master File")}},
        // The quick edit of the selected section, for the forms that add one; its result
        // is left in keepedit.
        {"flroada", [](AppContext& app) { flroada(frame::callerContext(app)); }},
    };
}

std::vector<frame::ReportTarget> roadReportTargets() {
    using frame::programBar;
    using H = frame::MenuHolder;
    // The two code listings share roadListingScreen, so a lambda binds each to its own definition;
    // the other two screens have a function of their own.
    return {
        {"seltown", &seltownScreen, {programBar(H::Reports, 100, "Township Master File Listing")}},
        {"selrdmast", &selrdmastScreen, {programBar(H::Reports, 110, "Road Master File Reports")}},
        {"selclass",
         [] { return roadListingScreen(selclassSpec()); },
         {programBar(H::Reports, 120, "Road Class Table File Listing")}},
        {"seltype",
         [] { return roadListingScreen(seltypeSpec()); },
         {programBar(H::Reports, 130, "Road Surface Type Table File Listing")}},
    };
}

}  // namespace tb::roads
