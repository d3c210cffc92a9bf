// What sign upkeep brings to the program, registered once at start-up: its tables, the
// maintenance record pickers and the inspection and maintenance editors by name.
#pragma once

namespace tb::upkeep {

void registerSubsystem();

}  // namespace tb::upkeep
