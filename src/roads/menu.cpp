#include "roads/menu.h"

#include "roads/flroad_form.h"
#include "roads/fltown_form.h"
#include "roads/road_code_form.h"
#include "roads/road_code_listing.h"

namespace tb::roads {

namespace {
void flroad(frame::AppContext&) { openFlroad(); }
void fltown(frame::AppContext&) { openFltown(); }
void rdclassForm(frame::AppContext&) { openRdclass(); }
void rdtypeForm(frame::AppContext&) { openRdtype(); }
}  // namespace

std::vector<frame::MenuTarget> roadMenuTargets() {
    return {
        {"flroad", &flroad},     {"fltown", &fltown},     {"rdclass", &rdclassForm},
        {"rdtype", &rdtypeForm}, {"selclass", &selclass}, {"seltype", &seltype},
    };
}

}  // namespace tb::roads
