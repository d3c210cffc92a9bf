/*
 * Hands the browse screen, table definitions, pickers, menu bars and listings of the code tables
 * to the program's registries.
 */
#include "codes/register.h"

#include "codes/brssleg.h"
#include "codes/getsleg.h"
#include "codes/menu.h"
#include "codes/pickers.h"
#include "codes/tables.h"
#include "frame/table_registry.h"
#include "ui/browse_selection.h"

namespace tb::codes {

void registerSubsystem() {
    ui::addBrowseScreens({{"brssleg", brsslegSelection}});
    frame::addTables(codeTableDefs());
    ui::PickerRegistry& pickers = ui::pickers();
    addCodePickers(pickers);
    // The two sleg pickers are added by hand because codeTables(), which addCodePickers walks, has
    // no row for sleg.
    pickers.add(QStringLiteral("getsleg"), [](const ui::DataContext& ctx) {
        return slegPickerDescriptor(SlegOrder::Code, ctx);
    });
    pickers.add(QStringLiteral("getslegd"), [](const ui::DataContext& ctx) {
        return slegPickerDescriptor(SlegOrder::Description, ctx);
    });
    frame::addMenuTargets(codeMenuTargets());
    frame::addReportTargets(codeReportTargets());
}

}  // namespace tb::codes
