#include "items/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "items/pickers.h"
#include "items/raw_form.h"
#include "items/tables.h"

namespace tb::items {

void registerSubsystem() {
    frame::addTables(itemTableDefs());
    addItemPickers(ui::pickers());
    frame::addMenuTargets({
        {"raw", [](frame::AppContext&) { openRaw(false); }},
        {"rawroad", [](frame::AppContext&) { openRaw(true); }},
    });
}

}  // namespace tb::items
