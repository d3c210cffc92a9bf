#include "signs/register.h"

#include "frame/table_registry.h"
#include "signs/history_pickers.h"
#include "signs/menu.h"
#include "signs/signnum.h"
#include "signs/tables.h"
#include "ui/picker.h"

namespace tb::signs {

void registerSubsystem() {
    frame::addTables(signnumTableDefs());
    frame::addTables(signTableDefs());
    addSignPickers(ui::pickers());
    frame::addMenuTargets(signMenuTargets());
    // The next sign number, as the dispatchers name it.
    ui::pickers().addProgram(
        QStringLiteral("signass"), [](const QString&, const ui::DataContext& ctx) {
            return ctx.session && ctx.paths && signass(*ctx.session, *ctx.paths).has_value();
        });
}

}  // namespace tb::signs
