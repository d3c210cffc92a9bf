#include "codes/menu.h"

#include "codes/chgmutcd.h"
#include "codes/code_form.h"
#include "codes/fixsleg.h"
#include "codes/listings.h"
#include "codes/selsleg.h"
#include "codes/sleg_form.h"

namespace tb::codes {

namespace {

void openCode(const CodeTable& c, frame::AppContext& app) {
    openCodeForm(c, frame::callerContext(app));
}

void append(std::vector<frame::MenuTarget>& to, std::vector<frame::MenuTarget> rows) {
    for (frame::MenuTarget& r : rows) to.push_back(std::move(r));
}

}  // namespace

std::vector<frame::MenuTarget> codeMenuTargets() {
    std::vector<frame::MenuTarget> v = {
        {"sleg", [](frame::AppContext& app) { openSlegForm(frame::callerContext(app)); }},
        {"chgmutcd", &chgmutcd},
        {"fixsleg", &fixsleg},
    };
    // The entry forms by table name, the listings by launcher name.
    append(v, frame::menuRows(codeTables(), &CodeTable::table, &openCode));
    std::vector<ListingDef> listings = codeListings();
    listings.push_back(selslegDef());
    append(v, frame::menuRows(listings, &ListingDef::launcher, &runListing));
    return v;
}

}  // namespace tb::codes
