// What sign upkeep brings to the program, registered once at start-up: its tables.
#pragma once

namespace tb::upkeep {

void registerSubsystem();

}  // namespace tb::upkeep
