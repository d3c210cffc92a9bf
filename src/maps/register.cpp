#include "maps/register.h"

namespace tb::maps {

void registerSubsystem() {}

}  // namespace tb::maps
