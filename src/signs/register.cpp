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
}

}  // namespace tb::signs
