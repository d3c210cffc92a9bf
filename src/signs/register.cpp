#include "signs/register.h"

#include "frame/table_registry.h"
#include "signs/signnum.h"
#include "signs/tables.h"

namespace tb::signs {

void registerSubsystem() {
    frame::addTables(signnumTableDefs());
    frame::addTables(signTableDefs());
}

}  // namespace tb::signs
