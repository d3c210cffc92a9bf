#include "family/register.h"

#include "family/pickers.h"
#include "family/tables.h"
#include "frame/table_registry.h"

namespace tb::family {

void registerSubsystem() {
    frame::addTables(familyTableDefs());
    addFamilyPickers(ui::pickers());
}

}  // namespace tb::family
