// What maps and pictures brings to the program, registered once at start-up: its tables.
#pragma once

namespace tb::maps {

void registerSubsystem();

}  // namespace tb::maps
