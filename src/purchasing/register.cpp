#include "purchasing/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "purchasing/brsrsal.h"
#include "purchasing/dispatchers.h"
#include "purchasing/pickers.h"
#include "purchasing/receipt_form.h"
#include "purchasing/requisitions.h"
#include "purchasing/rsala.h"
#include "purchasing/tables.h"
#include "purchasing/usage_form.h"
#include "purchasing/vendor_form.h"
#include "purchasing/vendors.h"
#include "ui/browse_selection.h"

namespace tb::purchasing {

void registerSubsystem() {
    ui::addBrowseScreens({{"brsrsal", brsrsalSelection}, {"brsrrcp", brsrrcpSelection}});
    frame::addTables(purchasingTableDefs());
    // The material line editor of the materials grids; its result is left in keepedit.
    frame::addMenuTargets(
        {{"rsala", [](frame::AppContext& app) { rsala(frame::callerContext(app)); }}});
    addPurchasingPickers(ui::pickers());
    // Vendors and garage requisitions: the pickers, the numbering programs, the vendor edit
    // (its result reaches the receipt form as keeped2) and its dispatcher.
    frame::addTables({nqxjponoTable()});
    addVendorPickers(ui::pickers());
    addRequisitionPickers(ui::pickers());
    ui::dispatchers().add(kVendorPopup, namepop());
    frame::addMenuTargets({{"namea", [](frame::AppContext& app) {
                                const ui::DataContext& ctx = frame::callerContext(app);
                                const bool keep = namea(ctx);
                                if (ctx.vars) ctx.vars->setLogical("keeped2", keep);
                            }}});
    // F5 and F6 of the receipt, usage and item edit forms.
    ui::dispatchers().add(kInventoryPopup, nqxjpop());
    ui::dispatchers().add(kInventoryPopup2, nqxjpop2());
    // The usage and receipt forms' browses, over the caller's open table (run otherwise,
    // over one of their own).
    auto over = [](const char* alias, auto screen) {
        return [alias, screen](frame::AppContext& app) {
            const ui::DataContext ctx = frame::callerContext(app);
            const QString a = QString::fromLatin1(alias);
            ui::withTablesOpen({{a, a + QStringLiteral(".dbf"), {}, data::Buffering::None}}, ctx,
                               [&] { screen(ctx, &app.window, {}); });
        };
    };
    frame::addMenuTargets({{"brsrsal", over("rsal", brsrsal)}, {"brsrrcp", over("rrcp", brsrrcp)}});
    frame::addMenuTargets({
        {"rsal",
         [](frame::AppContext& app) { openUsageForm(frame::callerContext(app), &app); },
         {frame::formBar(frame::MenuHolder::Inventory, 30,
                         "Inventory Usage Transaction File Form")}},
        {"rrcp",
         [](frame::AppContext& app) { openReceiptForm(frame::callerContext(app), &app); },
         {frame::formBar(frame::MenuHolder::Inventory, 40,
                         "Inventory Receipt Transaction File Form")}},
    });
}

}  // namespace tb::purchasing
