#include "invreports/register.h"

#include "frame/menu_targets.h"
#include "invreports/selrsal.h"

namespace tb::invreports {

void registerSubsystem() {
    frame::addMenuTargets({
        {"selrsal", &frame::modal<Selrsal>},
        {"selrrcp", &frame::modal<Selrrcp>},
    });
}

}  // namespace tb::invreports
