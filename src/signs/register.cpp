#include "signs/register.h"

#include "frame/table_registry.h"
#include "signs/dispatchers.h"
#include "signs/history_pickers.h"
#include "signs/menu.h"
#include "signs/signnum.h"
#include "signs/tables.h"
#include "ui/dispatcher.h"
#include "ui/picker.h"

namespace tb::signs {

void registerSubsystem() {
    frame::addTables(signnumTableDefs());
    frame::addTables(signTableDefs());
    addSignPickers(ui::pickers());
    frame::addMenuTargets(signMenuTargets());
    // The editors of other subsystems that the sign form opens run these by name.
    ui::dispatchers().add(QStringLiteral("nqxbpop"), nqxbpop());
    ui::dispatchers().add(QStringLiteral("nqxbpop2"), nqxbpop2());
}

}  // namespace tb::signs
