#include "purchasing/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "purchasing/dispatchers.h"
#include "purchasing/pickers.h"
#include "purchasing/receipt_form.h"
#include "purchasing/rsala.h"
#include "purchasing/tables.h"
#include "purchasing/usage_form.h"

namespace tb::purchasing {

void registerSubsystem() {
    frame::addTables(purchasingTableDefs());
    // The material line editor of the materials grids; its result is left in keepedit.
    frame::addMenuTargets({{"rsala", [](frame::AppContext&) { rsala(); }}});
    addPurchasingPickers(ui::pickers());
    // F5 and F6 of the receipt, usage and item edit forms.
    ui::dispatchers().add(kInventoryPopup, nqxjpop());
    ui::dispatchers().add(kInventoryPopup2, nqxjpop2());
    frame::addMenuTargets({
        {"rrcp", [](frame::AppContext& app) { openReceiptForm(ui::programContext(), &app); }},
        {"rsal", [](frame::AppContext& app) { openUsageForm(ui::programContext(), &app); }},
    });
}

}  // namespace tb::purchasing
