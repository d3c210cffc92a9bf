#include "signs/register.h"

#include "frame/table_registry.h"
#include "signs/active_pickers.h"
#include "signs/dispatchers.h"
#include "signs/history_pickers.h"
#include "signs/menu.h"
#include "signs/signnum.h"
#include "signs/tables.h"
#include "signs/utilities.h"
#include "ui/picker.h"

namespace tb::signs {

void registerSubsystem() {
    frame::addTables(signnumTableDefs());
    frame::addTables(signTableDefs());
    addSignPickers(ui::pickers());
    addActiveSignPickers(ui::pickers());
    addSignDispatchers(ui::dispatchers());
    frame::addMenuTargets(signMenuTargets());
    frame::addMenuTargets(utilityMenuTargets());
}

}  // namespace tb::signs
