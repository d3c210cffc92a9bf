#include "family/register.h"

#include "family/dispatchers.h"
#include "family/pickers.h"
#include "family/programs.h"
#include "family/tables.h"
#include "frame/table_registry.h"

namespace tb::family {

void registerSubsystem() {
    frame::addTables(familyTableDefs());
    addFamilyPickers(ui::pickers());
    addFamilyPrograms(ui::pickers());
    // The whole road-maintenance dispatchers; nqxmpop takes the place of the crew form's
    // cases the employee side registered under the name, whichever registered first.
    ui::dispatchers().replace(QStringLiteral("nqxmpop"), nqxmpop());
    ui::dispatchers().add(QStringLiteral("nqxmpop2"), nqxmpop2());
}

}  // namespace tb::family
