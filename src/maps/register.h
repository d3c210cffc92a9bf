// What maps, geocoding and GPS bring to the program, registered once at start-up.
#pragma once

namespace tb::maps {

void registerSubsystem();

}  // namespace tb::maps
