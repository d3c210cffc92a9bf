#include "wiring/wiring.h"

#include "codes/register.h"
#include "frame/register.h"
#include "roads/register.h"
#include "signs/register.h"

namespace tb::wiring {

void registerAll() {
    static const bool done = [] {
        // The order of the table registry is the order the reindex of all tables runs.
        frame::registerSubsystem();
        codes::registerSubsystem();
        roads::registerSubsystem();
        signs::registerSubsystem();
        frame::setUpdateList(updateList());
        return true;
    }();
    (void)done;
}

}  // namespace tb::wiring
