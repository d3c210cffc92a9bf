// What the roads and townships side brings to the program, registered once at start-up:
// its tables, its pickers by name and the bars it wires.
#pragma once

namespace tb::roads {

void registerSubsystem();

}  // namespace tb::roads
