#include "signreports/register.h"

#include "frame/menu_targets.h"
#include "signreports/selsign.h"

namespace tb::signreports {

void registerSubsystem() { frame::addMenuTargets({{"selsign", &frame::modal<Selsign>}}); }

}  // namespace tb::signreports
