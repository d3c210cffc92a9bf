#include "codes/menu.h"

#include <iterator>
#include <stdexcept>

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

// The bars of the code tables' entry forms and listings, in the order of the tables.
struct CodeBars {
    const char* form;
    const char* listing;
};
constexpr CodeBars kCodeBars[] = {
    {"Repair Reason Table File Form", "Repair Reason Table File Listing"},
    {"Post Work Table File Form", "Post Work Table File Listing"},
    {"Sign Work Table File Form", "Sign Work Table File Listing"},
    {"Sign Type Table File", "Sign Type Table File Listing"},
    {"Material Type Table File", "Material Type Table File Listing"},
    {"Color Table File", "Color Table File Listing"},
    {"Support Type Table File", "Support Type Table File Listing"},
    {"Sheeting Table File", "Sheeting Table File Listing"},
    {"Maintenance Responsiblity Table File", "Maintenance Responsibility Table File Listing"},
    {"Classification Table File", "Classification Table File Listing"},
    {"Size Table File", "Size Table File"},
};

}  // namespace

std::vector<frame::MenuTarget> codeMenuTargets() {
    using frame::formBar;
    using frame::programBar;
    using H = frame::MenuHolder;
    std::vector<frame::MenuTarget> v = {
        {"sleg",
         [](frame::AppContext& app) { openSlegForm(frame::callerContext(app)); },
         {formBar(H::DataEntry, 60, "Sign MUTCD Code File Form")}},
        {"chgmutcd", &chgmutcd, {programBar(H::Maintenance, 10, "Change MUTCD Code")}},
        {"fixsleg",
         &fixsleg,
         {programBar(H::Maintenance, 80, "Remove Duplicate Records from MUTCD File")}},
    };
    // The entry forms by table name.
    const std::vector<CodeTable>& tables = codeTables();
    if (tables.size() != std::size(kCodeBars))
        throw std::logic_error("the code tables' bars do not match their tables");
    for (size_t i = 0; i < tables.size(); ++i)
        v.push_back({tables[i].table,
                     [&c = tables[i]](frame::AppContext& app) { openCode(c, app); },
                     {formBar(H::DataEntryTables, int(i + 1) * 10, kCodeBars[i].form)}});
    return v;
}

std::vector<frame::ReportTarget> codeReportTargets() {
    using H = frame::MenuHolder;
    std::vector<frame::ReportTarget> v = {
        {selslegDef().launcher,
         [] { return listingScreen(selslegDef()); },
         {frame::programBar(H::Reports, 70, "Sign MUTCD Code Listing")}},
    };
    // The code tables' listings by launcher name.
    const std::vector<ListingDef>& listings = codeListings();
    if (listings.size() != std::size(kCodeBars))
        throw std::logic_error("the code tables' bars do not match their listings");
    for (size_t i = 0; i < listings.size(); ++i)
        v.push_back({listings[i].launcher,
                     [&d = listings[i]] { return listingScreen(d); },
                     {frame::programBar(H::ReportTables, int(i + 1) * 10, kCodeBars[i].listing)}});
    return v;
}

}  // namespace tb::codes
