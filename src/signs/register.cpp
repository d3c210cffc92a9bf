/*
 * Fills the program's shared registries with the browse screen, tables, pickers, dispatchers and
 * menu targets of the signs side, as functions that do their work when a name is run.
 */
#include "signs/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "signs/active_pickers.h"
#include "signs/brssign.h"
#include "signs/dispatchers.h"
#include "signs/history_pickers.h"
#include "signs/menu.h"
#include "signs/signnum.h"
#include "signs/tables.h"
#include "signs/utilities.h"
#include "ui/browse_selection.h"
#include "ui/picker.h"

namespace tb::signs {

void registerSubsystem() {
    ui::addBrowseScreens({{"brssign", brssignSelection}});
    frame::addTables(signnumTableDefs());
    frame::addTables(signTableDefs());
    addSignPickers(ui::pickers());
    addActiveSignPickers(ui::pickers());
    addSignDispatchers(ui::dispatchers());
    frame::addMenuTargets(signMenuTargets());
    frame::addMenuTargets(utilityMenuTargets());
    // The sign form's Browse (runNamed): over the form's open `sign`; run otherwise, over
    // a `sign` of its own.
    frame::addMenuTargets({{"brssign", [](frame::AppContext& app) {
                                const ui::DataContext ctx = frame::callerContext(app);
                                // The browse is the callback, so `sign` is open by the time it
                                // starts.
                                ui::withTablesOpen(
                                    {{QStringLiteral("sign"), QStringLiteral("sign.dbf"),
                                      QStringLiteral("log"), data::Buffering::None}},
                                    ctx, [&] { brssign(ctx, &app.window); });
                            }}});
    // The next sign number, as the dispatchers name it.
    ui::pickers().addProgram(
        QStringLiteral("signass"), [](const QString&, const ui::DataContext& ctx) {
            // Session and paths are tested before they are dereferenced, so a context lacking
            // either answers false. Otherwise the answer is whether a number was drawn; the number
            // itself is dropped here.
            return ctx.session && ctx.paths && signass(*ctx.session, *ctx.paths).has_value();
        });
}

}  // namespace tb::signs
