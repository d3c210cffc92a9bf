#include "wiring/wiring.h"

#include "codes/register.h"
#include "employees/register.h"
#include "family/register.h"
#include "frame/register.h"
#include "invreports/register.h"
#include "items/register.h"
#include "maps/register.h"
#include "pictures/register.h"
#include "purchasing/register.h"
#include "roads/register.h"
#include "signreports/register.h"
#include "signs/register.h"
#include "upkeep/register.h"

namespace tb::wiring {

void registerAll() {
    static const bool done = [] {
        // The order of the table registry is the order the reindex of all tables runs.
        frame::registerSubsystem();
        codes::registerSubsystem();
        roads::registerSubsystem();
        signs::registerSubsystem();
        signreports::registerSubsystem();
        employees::registerSubsystem();
        items::registerSubsystem();
        upkeep::registerSubsystem();
        purchasing::registerSubsystem();
        invreports::registerSubsystem();
        maps::registerSubsystem();
        pictures::registerSubsystem();
        family::registerSubsystem();
        frame::setUpdateList(updateList());
        return true;
    }();
    (void)done;
}

}  // namespace tb::wiring
