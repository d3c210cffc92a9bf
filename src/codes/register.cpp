#include "codes/register.h"

#include "codes/getsleg.h"
#include "codes/listings.h"
#include "codes/menu.h"
#include "codes/pickers.h"
#include "codes/selsleg.h"
#include "codes/tables.h"
#include "frame/table_registry.h"
#include "ui/report_screens.h"

namespace tb::codes {

void registerSubsystem() {
    frame::addTables(codeTableDefs());
    ui::PickerRegistry& pickers = ui::pickers();
    addCodePickers(pickers);
    pickers.add(QStringLiteral("getsleg"), [](const ui::DataContext& ctx) {
        return slegPickerDescriptor(SlegOrder::Code, ctx);
    });
    pickers.add(QStringLiteral("getslegd"), [](const ui::DataContext& ctx) {
        return slegPickerDescriptor(SlegOrder::Description, ctx);
    });
    frame::addMenuTargets(codeMenuTargets());
    std::vector<ListingDef> listings = codeListings();
    listings.push_back(selslegDef());
    ui::addReportScreens(ui::reportScreenRows(listings, &ListingDef::launcher, &listingScreen));
}

}  // namespace tb::codes
