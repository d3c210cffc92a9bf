/*
 * Lists what the menus can open: the sleg form, two maintenance programs, one entry form per code
 * table and the listings. The fixed entries come first and the rest are generated from
 * codeTables() and codeListings(). The generated openers hold references into those static
 * vectors, which therefore must not change once built.
 */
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
    for (const CodeTable& c : codeTables())
        v.push_back({c.table,
                     [&c](frame::AppContext& app) { openCode(c, app); },
                     {formBar(H::DataEntryTables, c.formBar.rank, c.formBar.caption)}});
    return v;
}

std::vector<frame::ReportTarget> codeReportTargets() {
    using H = frame::MenuHolder;
    // The sleg listing is added by hand because sleg has no row among the code tables.
    std::vector<frame::ReportTarget> v = {
        {selslegDef().launcher,
         [] { return listingScreen(selslegDef()); },
         {frame::programBar(H::Reports, 70, "Sign MUTCD Code Listing")}},
    };
    // The code tables' listings by launcher name, in the order of the tables.
    const std::vector<ListingDef>& listings = codeListings();
    // codeListings() makes exactly one listing per table in the same order, so index i means the
    // same table in both vectors. Listing 0, seltabrc, takes the bar of tabcause with rank 10.
    // Leaving a table out there would give the later listings the wrong bars.
    const std::vector<CodeTable>& tables = codeTables();
    for (size_t i = 0; i < listings.size(); ++i)
        v.push_back({listings[i].launcher,
                     [&d = listings[i]] { return listingScreen(d); },
                     {frame::programBar(H::ReportTables, tables[i].listing.bar.rank,
                                        tables[i].listing.bar.caption)}});
    return v;
}

}  // namespace tb::codes
