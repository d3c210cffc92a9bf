// What the signs side brings to the program, registered once at start-up: its tables,
// pickers, pop-up dispatchers and bars.
#pragma once

namespace tb::signs {

void registerSubsystem();

}  // namespace tb::signs
