#include "signs/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "signs/brssign.h"
#include "signs/signnum.h"
#include "signs/tables.h"
#include "ui/flform.h"

namespace tb::signs {

void registerSubsystem() {
    frame::addTables(signnumTableDefs());
    frame::addTables(signTableDefs());
    // The sign form's Browse: the screen over the form's own `sign`.
    ui::addBrowseScreen(QStringLiteral("brssign"),
                        [](ui::FlForm& form) { brssign(form.context(), &form); });
    // By name from the program: over the `sign` a form has open, else over one of its own.
    frame::addMenuTargets({{"brssign", [](frame::AppContext& app) {
                                const ui::DataContext ctx = ui::programContext();
                                ui::withTablesOpen({{QStringLiteral("sign"),
                                                     QStringLiteral("sign.dbf"),
                                                     QStringLiteral("log"),
                                                     data::Buffering::None}},
                                                   ctx, [&] { brssign(ctx, &app.window); });
                            }}});
}

}  // namespace tb::signs
