#include "upkeep/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "upkeep/editors.h"
#include "upkeep/pickers.h"
#include "upkeep/tables.h"

namespace tb::upkeep {

void registerSubsystem() {
    frame::addTables(upkeepTableDefs());
    addUpkeepPickers(ui::pickers());
    // The linked edit forms of the sign form's grids; their result is left in keepedit.
    frame::addMenuTargets({{"insp2a", [](frame::AppContext&) { insp2a(); }},
                           {"maint2a", [](frame::AppContext&) { maint2a(); }}});
}

}  // namespace tb::upkeep
